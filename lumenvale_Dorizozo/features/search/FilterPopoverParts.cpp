#include "features/search/FilterPopoverParts.h"

#include "models/Palette.h"
#include "ui/ButtonText.h"
#include "ui/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace FilterPopoverParts {

QFrame *card(QWidget *parent, int width, int cornerRadius, QVBoxLayout **stack, int spacing)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("filterPopoverCard"));
    frame->setFixedWidth(width);
    frame->setStyleSheet(QStringLiteral("#filterPopoverCard { background: #FFFFFF; border: 1px solid #D1D5DB; border-radius: %1px; }")
                             .arg(cornerRadius));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(spacing);
    *stack = layout;
    return frame;
}

QLabel *caption(const QString &text, const QColor &color, int pointSize, bool bold)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name()));
    return label;
}

QPushButton *filledButton(const QString &text, const QColor &fill, int radius, int horizontalPadding, int verticalPadding)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #111827; background: %1; border: none; border-radius: %2px; padding: %3px %4px; }"
                                         "QPushButton:disabled { color: #6B7280; background: #D1D5DB; }")
                              .arg(fill.name())
                              .arg(radius)
                              .arg(verticalPadding)
                              .arg(horizontalPadding));
    return button;
}

QPushButton *iconButton(const QString &systemImage, const QColor &color, int size)
{
    auto *button = new QPushButton;
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::named(systemImage, color));
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; }"));
    return button;
}

QHBoxLayout *titleRow(const QString &title, QPushButton **close)
{
    auto *row = new QHBoxLayout;
    row->addWidget(caption(title, Palette::inkBlack(), 13, true));
    row->addStretch(1);
    *close = iconButton(QStringLiteral("xmark"), Palette::textSecondary());
    (*close)->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(*close);
    return row;
}

QPushButton *checkRow(const QString &text)
{
    auto *row = new QPushButton(ButtonText::literal(text));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setIconSize(QSize(16, 16));
    row->setStyleSheet(QStringLiteral("QPushButton { color: #111827; text-align: left; border: none; background: transparent; padding: 4px 8px; }"
                                      "QPushButton[listed=\"true\"] { background: #E5E5E5; border-radius: 6px; }"));
    return row;
}

void setCheckState(QPushButton *row, ColumnFilterActions::CheckState state)
{
    using ColumnFilterActions::CheckState;
    switch (state) {
    case CheckState::All:
        row->setIcon(Icons::named(QStringLiteral("checkmark.square.fill"), Palette::accentOrange()));
        break;
    case CheckState::Partial:
        row->setIcon(Icons::named(QStringLiteral("minus.square.fill"), Palette::withOpacity(Palette::accentOrange(), 0.7)));
        break;
    case CheckState::None:
        row->setIcon(Icons::named(QStringLiteral("square"), QColor(0x8E, 0x8E, 0x93)));
        break;
    }
    row->setProperty("checkState", int(state));
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace FilterPopoverParts

TermSearchRow::TermSearchRow(const QString &placeholder, QWidget *parent)
    : QFrame(parent)
    , m_field(new QLineEdit(this))
    , m_add(FilterPopoverParts::filledButton(QStringLiteral("Add"), Palette::accentOrange(), 4, 8, 4))
{
    setObjectName(QStringLiteral("termSearchRow"));
    setStyleSheet(QStringLiteral("#termSearchRow { background: #E5E5E5; border-radius: 6px; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *glass = new QLabel(this);
    glass->setPixmap(Icons::pixmap(QStringLiteral("magnifyingglass"), QSize(14, 14), Palette::textSecondary(), devicePixelRatioF()));
    m_field->setObjectName(QStringLiteral("termField"));
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: transparent; border: none; }"));
    m_add->setObjectName(QStringLiteral("addTermButton"));
    layout->addWidget(glass);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_add);
    connect(m_field, &QLineEdit::textChanged, this, &TermSearchRow::refreshAddButton);
    connect(m_add, &QPushButton::clicked, this, [this] { Q_EMIT addRequested(m_field->text()); });
    refreshAddButton();
}

void TermSearchRow::refreshAddButton()
{
    m_add->setEnabled(!m_field->text().isEmpty());
}

TermChipStrip::TermChipStrip(const QColor &chipFill, QWidget *parent)
    : QScrollArea(parent)
    , m_chipFill(chipFill)
{
    setObjectName(QStringLiteral("termChips"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFixedHeight(30);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    setVisible(false);
}

void TermChipStrip::setTerms(const QStringList &terms)
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("chipRow"));
    strip->setStyleSheet(QStringLiteral("#chipRow { background: transparent; }"));
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const QString &term : terms) {
        auto *chip = new QFrame(strip);
        chip->setObjectName(QStringLiteral("termChip"));
        chip->setStyleSheet(QStringLiteral("#termChip { background: %1; border-radius: 10px; }").arg(m_chipFill.name()));
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(8, 4, 8, 4);
        chipLayout->setSpacing(4);
        chipLayout->addWidget(FilterPopoverParts::caption(term, Palette::inkBlack(), 11));
        QPushButton *remove = FilterPopoverParts::iconButton(QStringLiteral("xmark.circle.fill"), Palette::textSecondary(), 11);
        remove->setObjectName(QStringLiteral("removeTerm"));
        remove->setProperty("term", term);
        connect(remove, &QPushButton::clicked, this, [this, term] { Q_EMIT removeRequested(term); });
        chipLayout->addWidget(remove);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    if (QWidget *previous = takeWidget())
        previous->deleteLater();
    setWidget(strip);
    setVisible(!terms.isEmpty());
}
