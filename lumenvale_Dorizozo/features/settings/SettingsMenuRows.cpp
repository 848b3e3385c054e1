/*
 * Lays out the two kinds of settings menu row on one shared start. startRow installs the layout
 * with icon, label and a stretch, so whatever a constructor adds afterwards lands at the right
 * edge: the value for a static row, an optional value and a chevron for a navigation row. The
 * navigation row is itself the button, and its child labels let mouse events through to it.
 */
#include "features/settings/SettingsMenuRows.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace SettingsMenuRowParts {

// Symbol in a 30-point box, then the label, then flexible space.
QHBoxLayout *startRow(QWidget *row, const QString &iconName, const QString &label)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 14, 0, 14);
    auto *icon = new QLabel(row);
    icon->setFixedWidth(30);
    icon->setPixmap(Icons::pixmap(iconName, {16, 16}, colorFromHex(QStringLiteral("6B7280")), row->devicePixelRatioF()));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    QLabel *text = TextStyle::label(label, 14, QFont::Normal, colorFromHex(QStringLiteral("111827")), row);
    text->setObjectName(QStringLiteral("rowLabel"));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text);
    layout->addStretch(1);
    return layout;
}

QLabel *valueLabel(const QString &value, QWidget *row)
{
    QLabel *label = TextStyle::label(value, 14, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), row);
    label->setObjectName(QStringLiteral("rowValue"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace SettingsMenuRowParts

SettingsStaticItem::SettingsStaticItem(const QString &iconName, const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
{
    QHBoxLayout *row = SettingsMenuRowParts::startRow(this, iconName, label);
    row->addWidget(SettingsMenuRowParts::valueLabel(value, this));
}

SettingsNavigationItem::SettingsNavigationItem(const QString &iconName, const QString &label, const std::optional<QString> &value, QWidget *parent)
    : QAbstractButton(parent)
    , m_row(SettingsMenuRowParts::startRow(this, iconName, label))
{
    setCursor(Qt::PointingHandCursor);
    // Without a value the 5-pixel gap is left out too, so the chevron follows the stretch
    // directly.
    if (value) {
        m_row->addWidget(SettingsMenuRowParts::valueLabel(*value, this));
        m_row->addSpacing(5);
    }
    auto *chevron = new QLabel(this);
    chevron->setObjectName(QStringLiteral("rowChevron"));
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.right"), {12, 12}, colorFromHex(QStringLiteral("D1D5DB")), devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(chevron);
}

QSize SettingsNavigationItem::sizeHint() const
{
    return m_row->sizeHint();
}

// QAbstractButton leaves paintEvent pure virtual, so the class needs an override to be created at
// all; the body is empty because the child labels draw the row.
void SettingsNavigationItem::paintEvent(QPaintEvent *)
{
}
