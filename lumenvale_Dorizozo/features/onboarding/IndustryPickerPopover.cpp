#include "features/onboarding/IndustryPickerPopover.h"

#include "features/onboarding/IndustryPicker.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "models/IndustryTable.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/TickList.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int pickerListHeight = 400;
// Four rows: what the lists keep when the popover has little room beside its field.
constexpr int pickerListMinimumHeight = 4 * 32;
// What a row leaves of its list's width for the name: the list's scroll bar, the row's padding
// and its check box; a group row also holds its chevron.
constexpr int pickerRowReserve = 48;
constexpr int pickerChevronReserve = 16;
// The popover around its two columns: margins, the divider and the spacing beside it.
constexpr int pickerFrameReserve = 60;

// Each column as wide as its longest name needs, so that no group or industry is cut short; no
// narrower than the lists were before, and bounded for a rare long name.
int columnWidthFor(const QStringList &names, int reserve)
{
    const QFontMetrics metrics(TextStyle::font(13));
    int widest = 0;
    for (const QString &name : names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    return std::clamp(widest + reserve + 4, 220, 400);
}

int groupColumnWidth()
{
    static const int width = columnWidthFor(IndustryTable::industryHierarchy().keys(), pickerRowReserve + pickerChevronReserve);
    return width;
}

int industryColumnWidth()
{
    static const int width = columnWidthFor(IndustryTable::allIndustries(), pickerRowReserve);
    return width;
}

QString pickerButtonStyle(const QColor &background)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 8px 16px; font-size: 13px; }")
        .arg(background.name(QColor::HexArgb), Palette::inkBlack().name());
}

TickList *pickerList(int width, QWidget *parent)
{
    TickList::Look look;
    look.rowStyleSheet = QStringLiteral("QPushButton { text-align: left; background: transparent; color: %1; border: none; border-radius: 6px; padding: 8px; font-size: 13px; }"
                                        "QPushButton[highlighted=\"true\"] { background: %2; }")
                             .arg(Palette::inkBlack().name(), Palette::lightGray().name());
    look.emptyBoxColor = Palette::steelGray();
    look.chevronColor = Palette::steelGray();
    look.nameWidth = width - pickerRowReserve;
    look.chevronReserve = pickerChevronReserve;
    look.preferredHeight = pickerListHeight;
    auto *list = new TickList(look, parent);
    list->setFixedWidth(width);
    list->setMinimumHeight(pickerListMinimumHeight);
    list->setMaximumHeight(pickerListHeight);
    return list;
}

TickList::Tick tickOf(IndustryPicker::GroupSelectionState state)
{
    switch (state) {
    case IndustryPicker::GroupSelectionState::all:
        return TickList::Tick::All;
    case IndustryPicker::GroupSelectionState::partial:
        return TickList::Tick::Partial;
    case IndustryPicker::GroupSelectionState::none:
        break;
    }
    return TickList::Tick::None;
}

} // namespace

IndustryPickerPopover::IndustryPickerPopover(const QString &title, IndustryPicker *picker, QWidget *parent)
    : QWidget(parent)
    , m_picker(picker)
    , m_limitLabel(TextStyle::label(QStringLiteral(" (Select Up to 5)"), 13, QFont::Normal, Palette::steelGray(), this))
    , m_groupList(pickerList(groupColumnWidth(), this))
    , m_shake(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("industryPickerPopover"));
    setFixedWidth(groupColumnWidth() + industryColumnWidth() + pickerFrameReserve);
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
    left->addWidget(m_groupList);
    auto *divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::silverGray().name()));
    auto *middle = new QHBoxLayout;
    middle->setSpacing(12);
    middle->addLayout(left);
    middle->addWidget(divider);
    middle->addWidget(industryColumn());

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
    connect(m_groupList, &TickList::rowClicked, picker, [picker](qsizetype group) { picker->toggleParent(int(group)); });
    connect(m_industryList, &TickList::rowClicked, this, &IndustryPickerPopover::toggleIndustry);
    connect(m_selectAll, &QPushButton::clicked, this, &IndustryPickerPopover::toggleAllIndustries);
    connect(picker, &IndustryPicker::changed, this, &IndustryPickerPopover::rebuild);
    picker->begin();
}

void IndustryPickerPopover::shake()
{
    m_shake->stop();
    m_shake->start();
}

void IndustryPickerPopover::rebuild()
{
    rebuildGroups();
    rebuildIndustries();
}

QWidget *IndustryPickerPopover::industryColumn()
{
    auto *column = new QWidget(this);
    column->setFixedWidth(industryColumnWidth());
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_groupCaption = TextStyle::label(QString(), 13, QFont::Normal, Palette::steelGray(), column);
    layout->addWidget(m_groupCaption);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), column);
    m_selectAll->setObjectName(QStringLiteral("industrySelectAll"));
    m_selectAll->setStyleSheet(pickerButtonStyle(Palette::lightGray()));
    layout->addWidget(m_selectAll, 0, Qt::AlignLeft);
    m_industryList = pickerList(industryColumnWidth(), column);
    m_industryList->setObjectName(QStringLiteral("industryList"));
    layout->addWidget(m_industryList);
    m_selectCategoryHint = TextStyle::label(QStringLiteral("Select a category"), 13, QFont::Normal, Palette::steelGray(), column);
    m_selectCategoryHint->setObjectName(QStringLiteral("industrySelectCategory"));
    m_selectCategoryHint->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_selectCategoryHint, 1);
    return column;
}

void IndustryPickerPopover::rebuildGroups()
{
    const QList<HierarchicalFilter> &tree = m_picker->tree();
    QList<TickList::Row> rows;
    rows.reserve(tree.size());
    for (int group = 0; group < tree.size(); ++group)
        rows.append({tree.at(group).name, QStringLiteral("industryGroup_") + tree.at(group).name, tickOf(m_picker->selectionState(group)),
                     m_picker->selectedParent() == group, tree.at(group).children.has_value()});
    m_groupList->setRows(rows);
}

void IndustryPickerPopover::rebuildIndustries()
{
    const QList<HierarchicalFilter> &tree = m_picker->tree();
    const std::optional<int> group = m_picker->selectedParent();
    const bool listed = group && *group < tree.size() && tree.at(*group).children;
    m_groupCaption->setVisible(listed);
    m_selectAll->setVisible(listed);
    m_industryList->setVisible(listed);
    m_selectCategoryHint->setVisible(!listed);
    if (!listed) {
        m_industryList->setRows({});
        return;
    }
    m_groupCaption->setText(tree.at(*group).name);
    m_selectAll->setText(m_picker->allChildrenSelected(*group) ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    const QList<HierarchicalFilter> &industries = *tree.at(*group).children;
    QList<TickList::Row> rows;
    rows.reserve(industries.size());
    for (const HierarchicalFilter &industry : industries)
        rows.append({industry.name, QStringLiteral("industry_") + industry.name, industry.isSelected ? TickList::Tick::All : TickList::Tick::None});
    m_industryList->setRows(rows);
}

void IndustryPickerPopover::toggleIndustry(qsizetype position)
{
    if (const std::optional<int> group = m_picker->selectedParent())
        m_picker->toggleChild(*group, int(position));
}

void IndustryPickerPopover::toggleAllIndustries()
{
    if (const std::optional<int> group = m_picker->selectedParent())
        m_picker->toggleAllChildren(*group);
}
