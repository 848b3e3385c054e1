#include "features/onboarding/IndustryPickerPopover.h"

#include "features/onboarding/IndustryPicker.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "models/Palette.h"
#include "ui/ButtonText.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int pickerColumnWidth = 220;
constexpr int pickerListHeight = 400;
// What a row leaves of its list's width for the name: the list's scroll bar, the row's padding
// and its check box; a group row also holds its chevron.
constexpr int pickerRowReserve = 48;
constexpr int pickerChevronReserve = 16;

QString pickerButtonStyle(const QColor &background)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 8px 16px; font-size: 13px; }")
        .arg(background.name(QColor::HexArgb), Palette::inkBlack().name());
}

QScrollArea *pickerScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedSize(pickerColumnWidth, pickerListHeight);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

QString checkIcon(IndustryPicker::GroupSelectionState state)
{
    switch (state) {
    case IndustryPicker::GroupSelectionState::all: return QStringLiteral("checkmark.square.fill");
    case IndustryPicker::GroupSelectionState::partial: return QStringLiteral("minus.square.fill");
    case IndustryPicker::GroupSelectionState::none: break;
    }
    return QStringLiteral("square");
}

QColor checkColor(IndustryPicker::GroupSelectionState state)
{
    switch (state) {
    case IndustryPicker::GroupSelectionState::all: return Palette::accentOrange();
    case IndustryPicker::GroupSelectionState::partial: return Palette::withOpacity(Palette::accentOrange(), 0.7);
    case IndustryPicker::GroupSelectionState::none: break;
    }
    return Palette::steelGray();
}

void clearPickerLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once: the clicked row may still be on the stack, so it goes later.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

IndustryPickerPopover::IndustryPickerPopover(const QString &title, IndustryPicker *picker, QWidget *parent)
    : QWidget(parent)
    , m_picker(picker)
    , m_limitLabel(TextStyle::label(QStringLiteral(" (Select Up to 5)"), 13, QFont::Normal, Palette::steelGray(), this))
    , m_groupList(new QWidget)
    , m_groupLayout(new QVBoxLayout(m_groupList))
    , m_industryColumn(new QWidget(this))
    , m_industryLayout(new QVBoxLayout(m_industryColumn))
    , m_shake(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("industryPickerPopover"));
    setFixedWidth(500);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#industryPickerPopover { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(Palette::pureWhite().name(), Palette::silverGray().name()));

    auto *header = new QHBoxLayout;
    header->addWidget(TextStyle::label(title, 15, QFont::DemiBold, Palette::inkBlack(), this));
    m_limitLabel->setObjectName(QStringLiteral("industryLimitLabel"));
    header->addWidget(m_limitLabel);
    header->addStretch(1);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("industryPickerClose"));
    close->setIcon(Icons::named(QStringLiteral("xmark"), Palette::steelGray()));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, picker, &IndustryPicker::close);
    header->addWidget(close);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(TextStyle::label(QStringLiteral("Main Categories"), 13, QFont::Normal, Palette::steelGray(), this));
    m_groupLayout->setContentsMargins(0, 0, 0, 0);
    m_groupLayout->setSpacing(4);
    left->addWidget(pickerScrollArea(m_groupList, this));
    auto *divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::silverGray().name()));
    m_industryColumn->setFixedWidth(pickerColumnWidth);
    m_industryLayout->setContentsMargins(0, 0, 0, 0);
    m_industryLayout->setSpacing(8);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(12);
    middle->addLayout(left);
    middle->addWidget(divider);
    middle->addWidget(m_industryColumn);

    auto *footer = new QHBoxLayout;
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("industryPickerClear"));
    clear->setStyleSheet(pickerButtonStyle(Palette::lightGray()));
    connect(clear, &QPushButton::clicked, picker, &IndustryPicker::clearAll);
    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("industryPickerApply"));
    apply->setStyleSheet(pickerButtonStyle(Palette::accentOrange()));
    connect(apply, &QPushButton::clicked, picker, &IndustryPicker::applyFilters);
    footer->addWidget(clear);
    footer->addStretch(1);
    footer->addWidget(apply);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addLayout(header);
    column->addLayout(middle);
    column->addLayout(footer);

    // Three half-waves of up to 8 pixels either side, starting and ending in place.
    m_shake->setDuration(350);
    m_shake->setStartValue(0.0);
    m_shake->setEndValue(1.0);
    connect(m_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        const int offset = int(std::lround(8 * std::sin(progress.toDouble() * M_PI * 3)));
        m_limitLabel->setContentsMargins(qMax(0, offset + 8), 0, qMax(0, 8 - offset), 0);
    });
    m_limitLabel->setContentsMargins(8, 0, 8, 0);
    connect(picker, &IndustryPicker::shakeHeader, this, &IndustryPickerPopover::shake);
    connect(picker, &IndustryPicker::changed, this, &IndustryPickerPopover::rebuild);
    picker->begin();
}

void IndustryPickerPopover::shake()
{
    m_shake->stop();
    m_shake->start();
}

QPushButton *IndustryPickerPopover::row(const QString &name, const QString &icon, const QColor &iconColor, bool highlighted, bool chevron)
{
    auto *button = new QPushButton;
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: %1; color: %2; border: none; border-radius: 6px; padding: 8px; font-size: 13px; }")
                              .arg(highlighted ? Palette::lightGray().name() : QStringLiteral("transparent"), Palette::inkBlack().name()));
    button->setIcon(Icons::named(icon, iconColor));
    // A long name ends in an ellipsis rather than pushing the row past its list.
    button->ensurePolished();
    const int nameWidth = pickerColumnWidth - pickerRowReserve - (chevron ? pickerChevronReserve : 0);
    const QString shownName = button->fontMetrics().elidedText(name, Qt::ElideRight, nameWidth);
    button->setText(ButtonText::literal(shownName));
    if (shownName != name)
        button->setToolTip(name);
    if (chevron) {
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 8, 0);
        layout->addStretch(1);
        auto *arrow = new QLabel(button);
        arrow->setPixmap(Icons::pixmap(QStringLiteral("chevron.right"), {12, 12}, Palette::steelGray(), devicePixelRatioF()));
        layout->addWidget(arrow);
    }
    return button;
}

void IndustryPickerPopover::rebuild()
{
    rebuildGroups();
    rebuildIndustries();
}

void IndustryPickerPopover::rebuildGroups()
{
    clearPickerLayout(m_groupLayout);
    const QList<HierarchicalFilter> &tree = m_picker->tree();
    for (int group = 0; group < tree.size(); ++group) {
        const IndustryPicker::GroupSelectionState state = m_picker->selectionState(group);
        QPushButton *button = row(tree.at(group).name, checkIcon(state), checkColor(state), m_picker->selectedParent() == group, tree.at(group).children.has_value());
        button->setObjectName(QStringLiteral("industryGroup_") + tree.at(group).name);
        connect(button, &QPushButton::clicked, m_picker, [picker = m_picker, group] { picker->toggleParent(group); });
        m_groupLayout->addWidget(button);
    }
    m_groupLayout->addStretch(1);
}

void IndustryPickerPopover::rebuildIndustries()
{
    clearPickerLayout(m_industryLayout);
    const QList<HierarchicalFilter> &tree = m_picker->tree();
    const std::optional<int> group = m_picker->selectedParent();
    if (!group || *group >= tree.size() || !tree.at(*group).children) {
        QLabel *hint = TextStyle::label(QStringLiteral("Select a category"), 13, QFont::Normal, Palette::steelGray(), m_industryColumn);
        hint->setObjectName(QStringLiteral("industrySelectCategory"));
        hint->setAlignment(Qt::AlignCenter);
        m_industryLayout->addWidget(hint, 1);
        return;
    }
    m_industryLayout->addWidget(TextStyle::label(tree.at(*group).name, 13, QFont::Normal, Palette::steelGray(), m_industryColumn));
    auto *selectAll = new QPushButton(m_picker->allChildrenSelected(*group) ? QStringLiteral("Deselect All") : QStringLiteral("Select All"), m_industryColumn);
    selectAll->setObjectName(QStringLiteral("industrySelectAll"));
    selectAll->setStyleSheet(pickerButtonStyle(Palette::lightGray()));
    connect(selectAll, &QPushButton::clicked, m_picker, [picker = m_picker, group = *group] { picker->toggleAllChildren(group); });
    m_industryLayout->addWidget(selectAll, 0, Qt::AlignLeft);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    const QList<HierarchicalFilter> &industries = *tree.at(*group).children;
    for (int child = 0; child < industries.size(); ++child) {
        const bool selected = industries.at(child).isSelected;
        QPushButton *button = row(industries.at(child).name, selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                  selected ? Palette::accentOrange() : Palette::steelGray(), false, false);
        button->setObjectName(QStringLiteral("industry_") + industries.at(child).name);
        connect(button, &QPushButton::clicked, m_picker, [picker = m_picker, group = *group, child] { picker->toggleChild(group, child); });
        listLayout->addWidget(button);
    }
    listLayout->addStretch(1);
    m_industryLayout->addWidget(pickerScrollArea(list, m_industryColumn));
}
