// The pieces both filter headers of the investor table draw: the capitalised title with its
// filter icon and count badge, the accent bar under an active column, and the dimmed look.
#pragma once

#include <QColor>
#include <QString>
#include <Qt>

class QLabel;
class QPushButton;
class QWidget;

namespace HeaderParts {

struct Parts
{
    QLabel *title = nullptr;
    QPushButton *filterButton = nullptr;
    QLabel *badge = nullptr;
    QWidget *bar = nullptr;
};

// Lays the parts out in header: the title row framed to width (leading when alignment is
// leading, centred otherwise), the bar along the header's bottom edge.
Parts build(QWidget *header, const QString &title, int width, Qt::Alignment alignment);
// Hidden at 0.
void setBadge(QLabel *badge, int count);
// Active: the filled icon in the accent with a glow, slightly larger, and the bar shown.
void setActive(QPushButton *filterButton, QWidget *bar, bool active, const QColor &inactiveColor);
// The system gray of inactive header icons and titles.
QColor systemGray(double opacity = 1.0);
void setDimmed(QWidget *widget, bool dimmed);

} // namespace HeaderParts
