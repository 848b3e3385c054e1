// The outreach statuses an investor's detail sheet offers: the value stored in the
// outreach_status column, the text shown for it and its dot colour, in menu order.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace ContactStatus {

struct Option
{
    QString storedValue;
    QString displayText;
    QColor color;
    // "Contacted" or "Not Contacted": the menu section the option stands in.
    QString section;
};

const QList<Option> &options();

// The option's text for any letter case of a stored value; any other text with the first
// letter of each blank-separated word upper case and the rest lower case.
QString statusDisplayText(const QString &status);
// The option's colour for any letter case of a stored value; grey for any other text.
QColor statusColor(const QString &status);

} // namespace ContactStatus
