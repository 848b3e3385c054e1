/*
 * Keeps one table of outreach statuses and answers text and colour lookups from it. Both lookups
 * go through optionFor() and fall back to a general answer when the status is not in the table.
 */
#include "features/detail/ContactStatus.h"

#include "models/Palette.h"
#include "models/WordCase.h"

namespace ContactStatus {

namespace {

// The platform's further standard colours that only the status dots use.
const QColor statusBlue = colorFromHex(QStringLiteral("007AFF"));
const QColor statusCyan = colorFromHex(QStringLiteral("32ADE6"));
const QColor statusPurple = colorFromHex(QStringLiteral("AF52DE"));

// The pointer leads into the static list of options() and stays valid after the call. Case is
// ignored but blanks are not: "Ghosted" matches, " ghosted" does not.
const Option *optionFor(const QString &status)
{
    const QString lowered = status.toLower();
    for (const Option &option : options()) {
        if (option.storedValue == lowered)
            return &option;
    }
    return nullptr;
}

} // namespace

const QList<Option> &options()
{
    static const QString contacted = QStringLiteral("Contacted");
    static const QString notContacted = QStringLiteral("Not Contacted");
    // Stored values must be lower case here, since optionFor() compares them with a lowered text.
    // Entries of one section must stay together, because the status menu starts a new heading
    // whenever the section changes. The colours are copied at the first call, so that call must
    // come after this file's colour constants are set up.
    static const QList<Option> all = {
        {QStringLiteral("connection request sent"), QStringLiteral("Connection Request Sent"), Palette::systemYellow(), contacted},
        {QStringLiteral("connection accepted"), QStringLiteral("Connection Accepted"), Palette::systemGreen(), contacted},
        {QStringLiteral("message sent"), QStringLiteral("Message Sent"), statusBlue, contacted},
        {QStringLiteral("replied"), QStringLiteral("Replied"), statusCyan, contacted},
        {QStringLiteral("meeting scheduled"), QStringLiteral("Meeting Scheduled"), Palette::systemOrange(), contacted},
        {QStringLiteral("meeting completed"), QStringLiteral("Meeting Completed"), statusPurple, contacted},
        {QStringLiteral("not contacted"), QStringLiteral("Not Contacted"), Palette::steelGray(), notContacted},
        {QStringLiteral("not interested"), QStringLiteral("Not Interested"), Palette::systemRed(), notContacted},
        {QStringLiteral("ghosted"), QStringLiteral("Ghosted"), Palette::steelGray(), notContacted},
        {QStringLiteral("archived"), QStringLiteral("Archived"), Palette::slateGray(), notContacted},
    };
    return all;
}

QString statusDisplayText(const QString &status)
{
    if (const Option *option = optionFor(status))
        return option->displayText;
    return WordCase::capitalized(status);
}

QColor statusColor(const QString &status)
{
    if (const Option *option = optionFor(status))
        return option->color;
    return Palette::steelGray();
}

} // namespace ContactStatus
