/*
 * Builds and updates the pieces of a table column header, holding no state of its own. build()
 * creates the widgets inside the given header and hands back plain pointers, which the caller
 * passes to setBadge(), setActive() and setDimmed() as its filter changes. Qt's parent ownership
 * frees the widgets with the header, so the pointers must not be used after it is gone. Badge and
 * bar stay hidden until one of those calls shows them.
 */
#include "ui/HeaderParts.h"

#include "models/Palette.h"
#include "ui/Icons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int activeBarHeight = 2;

// Keeps a widget centred on the bottom edge of the widget it lies in, whatever that one's size.
class BottomEdgePin : public QObject
{
public:
    // The holder owns this object as its QObject parent, so nobody needs to keep or delete the
    // pointer. Only a resize of the holder places the pinned widget; changing the pinned widget's
    // own size does not.
    BottomEdgePin(QWidget *pinned, QWidget *holder)
        : QObject(holder)
        , m_pinned(pinned)
    {
        holder->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            // The holder already has its new size when the resize event arrives. A bar 120 wide
            // and 2 high in a 200 by 40 holder goes to x = 40, y = 38.
            const QSize holder = static_cast<QWidget *>(watched)->size();
            m_pinned->move((holder.width() - m_pinned->width()) / 2, holder.height() - m_pinned->height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_pinned;
};

} // namespace

namespace HeaderParts {

// The header must not have a layout yet. The labels and the button are created without a parent
// and become children of the header when titleRow joins the column. width sets the bar's length
// alone.
Parts build(QWidget *header, const QString &title, int width, Qt::Alignment alignment)
{
    Parts parts;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    parts.title = new QLabel(title.toUpper());
    parts.title->setObjectName(QStringLiteral("headerTitle"));
    QFont font = parts.title->font();
    font.setPointSize(10);
    parts.title->setFont(font);
    parts.title->setStyleSheet(QStringLiteral("color: #6B7280;"));
    parts.filterButton = new QPushButton;
    parts.filterButton->setObjectName(QStringLiteral("filterButton"));
    parts.filterButton->setFlat(true);
    parts.filterButton->setCursor(Qt::PointingHandCursor);
    parts.filterButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0px; }"));
    parts.badge = new QLabel;
    parts.badge->setObjectName(QStringLiteral("filterBadge"));
    parts.badge->setStyleSheet(QStringLiteral("color: #111827; background: #E4865E; border-radius: 8px; padding: 2px 6px; font-size: 10px;"));
    parts.badge->hide();
    const bool leading = alignment.testFlag(Qt::AlignLeading) || alignment.testFlag(Qt::AlignLeft);
    if (!leading)
        titleRow->addStretch(1);
    titleRow->addWidget(parts.title);
    titleRow->addWidget(parts.filterButton);
    titleRow->addWidget(parts.badge);
    // This stretch takes the space left over; together with the one before the title it centres
    // the group.
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    // Along the header's bottom edge, outside the layout: a table sizes its header row once, and
    // the bar appearing later must not take height from the title and the badge.
    parts.bar = new QWidget(header);
    parts.bar->setObjectName(QStringLiteral("activeBar"));
    parts.bar->setFixedSize(width, activeBarHeight);
    parts.bar->setAttribute(Qt::WA_StyledBackground);
    parts.bar->setStyleSheet(QStringLiteral("background: #E4865E;"));
    // An explicit hide lasts when the header is shown; without it the bar would appear along with
    // its parent.
    parts.bar->hide();
    new BottomEdgePin(parts.bar, header);
    return parts;
}

void setBadge(QLabel *badge, int count)
{
    badge->setText(QString::number(count));
    badge->setVisible(count >= 1);
}

void setActive(QPushButton *filterButton, QWidget *bar, bool active, const QColor &inactiveColor)
{
    const QString icon = active ? QStringLiteral("line.3.horizontal.decrease.circle.fill") : QStringLiteral("line.3.horizontal.decrease.circle");
    filterButton->setIcon(Icons::named(icon, active ? Palette::accentOrange() : inactiveColor));
    const int size = active ? 15 : 14;
    filterButton->setIconSize(QSize(size, size));
    filterButton->setProperty("active", active);
    if (active) {
        // A widget holds one graphics effect and deletes the old one when another is set, so
        // repeated calls pile up nothing. For the same reason setDimmed() on this button would
        // replace or remove the glow.
        auto *glow = new QGraphicsDropShadowEffect(filterButton);
        glow->setBlurRadius(8);
        glow->setOffset(0, 0);
        glow->setColor(Palette::withOpacity(Palette::accentOrange(), 0.5));
        filterButton->setGraphicsEffect(glow);
    } else {
        filterButton->setGraphicsEffect(nullptr);
    }
    bar->setVisible(active);
}

QColor systemGray(double opacity)
{
    return Palette::withOpacity(QColor(0x8E, 0x8E, 0x93), opacity);
}

void setDimmed(QWidget *widget, bool dimmed)
{
    if (!dimmed) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.5);
    widget->setGraphicsEffect(effect);
}

} // namespace HeaderParts
