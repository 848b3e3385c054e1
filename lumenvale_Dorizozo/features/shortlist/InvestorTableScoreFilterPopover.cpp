/*
 * Lets the user try out score settings before they reach the shortlist. The constructor copies
 * them from the view model, the controls change just those copies, and refresh brings the
 * threshold block, its percentage and the Apply button in line. applyScoreFilter and
 * clearScoreFilter are the two ways back to the model, and both end in closeRequested, which
 * leaves the closing to the popover's owner.
 */
#include "features/shortlist/InvestorTableScoreFilterPopover.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/SegmentedControl.h"
#include "ui/TextStyle.h"
#include "ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

using SortOrder = InvestorTableViewModel::ScoreSortOrder;
using FilterMode = InvestorTableViewModel::ScoreFilterMode;

// The section is still empty when it is added; addLayout hands it to the parent layout, so callers
// fill it without owning it.
QVBoxLayout *shortlistPopoverSection(QVBoxLayout *parent, int spacing)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(spacing);
    parent->addLayout(section);
    return section;
}

} // namespace

// The model is read once, here, so later changes to it do not reach an open popover. A stored
// threshold of 0.65 becomes 65 percent; without one the default is taken and the switch starts
// off.
InvestorTableScoreFilterPopover::InvestorTableScoreFilterPopover(InvestorTableViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_selectedSortOrder(viewModel ? viewModel->scoreSortOrder() : SortOrder::None)
    , m_selectedFilterMode(viewModel ? viewModel->scoreFilterMode() : FilterMode::None)
    , m_selectedThreshold(viewModel && viewModel->scoreFilterThreshold() ? *viewModel->scoreFilterThreshold() * 100.0 : defaultThresholdPercent)
    , m_isThresholdActive(viewModel && viewModel->scoreFilterThreshold().has_value())
{
    setObjectName(QStringLiteral("InvestorTableScoreFilterPopover"));
    setFixedWidth(380);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::lightGray());
    setPalette(background);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(24);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(TextStyle::label(QStringLiteral("Investor Fit Score"), 17, QFont::DemiBold, Palette::inkBlack(), this));
    titleRow->addStretch(1);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("scorePopoverClose"));
    close->setFlat(true);
    close->setIcon(Icons::named(QStringLiteral("xmark"), Palette::steelGray()));
    connect(close, &QPushButton::clicked, this, &InvestorTableScoreFilterPopover::closeRequested);
    titleRow->addWidget(close);
    stack->addLayout(titleRow);

    QVBoxLayout *sort = shortlistPopoverSection(stack, 10);
    sort->addWidget(TextStyle::label(QStringLiteral("Sort by Score"), 13, QFont::Medium, Palette::steelGray(), this));
    m_sortOrder = new SegmentedControl({QStringLiteral("Highest First"), QStringLiteral("Lowest First")}, this);
    m_sortOrder->setObjectName(QStringLiteral("scoreSortOrder"));
    // Descending is segment 0 and Ascending 1; None gives -1, for no chosen segment. The index is
    // set before the connect below because the handler calls refresh, which needs widgets that do
    // not exist yet.
    m_sortOrder->setCurrentIndex(m_selectedSortOrder == SortOrder::Descending ? 0 : m_selectedSortOrder == SortOrder::Ascending ? 1 : -1);
    connect(m_sortOrder, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_selectedSortOrder = index == 0 ? SortOrder::Descending : index == 1 ? SortOrder::Ascending : SortOrder::None;
        refresh();
    });
    sort->addWidget(m_sortOrder);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::coolGray().name()));
    stack->addWidget(divider);

    QVBoxLayout *threshold = shortlistPopoverSection(stack, 16);
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(TextStyle::label(QStringLiteral("Filter by Score Threshold"), 13, QFont::Medium, Palette::inkBlack(), this));
    switchRow->addStretch(1);
    m_thresholdSwitch = new ToggleSwitch(this);
    m_thresholdSwitch->setObjectName(QStringLiteral("scoreThresholdSwitch"));
    m_thresholdSwitch->setCheckable(true);
    m_thresholdSwitch->setChecked(m_isThresholdActive);
    connect(m_thresholdSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        m_isThresholdActive = on;
        refresh();
    });
    switchRow->addWidget(m_thresholdSwitch);
    threshold->addLayout(switchRow);
    // Built whether or not the switch is on: refresh merely shows or hides the block, so a chosen
    // comparison and value survive switching it off and on.
    m_thresholdBlocks = thresholdBlocks();
    threshold->addWidget(m_thresholdBlocks);

    auto *note = TextStyle::label(QStringLiteral("Score filtering will sort and filter investors by their investor fit scores."), 11, QFont::Normal,
                                  Palette::inkBlack(), this);
    note->setWordWrap(true);
    stack->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    PillButton::Style neutral = PillButton::secondary();
    neutral.fill = Palette::silverGray();
    neutral.cornerRadius = 6;
    neutral.fontPixelSize = 13;
    neutral.height = 34;
    auto *clear = new PillButton(QStringLiteral("Clear"), neutral, this);
    clear->setObjectName(QStringLiteral("scoreClearButton"));
    connect(clear, &QPushButton::clicked, this, &InvestorTableScoreFilterPopover::clearScoreFilter);
    // Copied after neutral got its measures, so both buttons share height, radius and font size
    // and differ in their colours.
    PillButton::Style accent = neutral;
    accent.fill = Palette::accentOrange();
    accent.text = Palette::inkBlack();
    m_apply = new PillButton(QStringLiteral("Apply"), accent, this);
    m_apply->setObjectName(QStringLiteral("scoreApplyButton"));
    connect(m_apply, &QPushButton::clicked, this, &InvestorTableScoreFilterPopover::applyScoreFilter);
    buttons->addWidget(clear, 1);
    buttons->addWidget(m_apply, 1);
    stack->addLayout(buttons);
    refresh();
}

QWidget *InvestorTableScoreFilterPopover::thresholdBlocks()
{
    auto *blocks = new QWidget(this);
    auto *stack = new QVBoxLayout(blocks);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    QVBoxLayout *comparison = shortlistPopoverSection(stack, 10);
    comparison->addWidget(TextStyle::label(QStringLiteral("Comparison"), 11, QFont::Medium, Palette::steelGray(), blocks));
    m_filterMode = new SegmentedControl({QStringLiteral("Greater than or equal (≥)"), QStringLiteral("Less than or equal (≤)")}, blocks);
    m_filterMode->setObjectName(QStringLiteral("scoreFilterMode"));
    // The same mapping as for the sort order. The handler below skips refresh, since nothing that
    // refresh sets depends on the comparison.
    m_filterMode->setCurrentIndex(m_selectedFilterMode == FilterMode::GreaterThan ? 0 : m_selectedFilterMode == FilterMode::LessThan ? 1 : -1);
    connect(m_filterMode, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_selectedFilterMode = index == 0 ? FilterMode::GreaterThan : index == 1 ? FilterMode::LessThan : FilterMode::None;
    });
    comparison->addWidget(m_filterMode);
    QVBoxLayout *value = shortlistPopoverSection(stack, 10);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(TextStyle::label(QStringLiteral("Threshold"), 11, QFont::Medium, Palette::steelGray(), blocks));
    valueRow->addStretch(1);
    m_thresholdValue = TextStyle::label(QString(), 13, QFont::DemiBold, Palette::accentOrange(), blocks);
    m_thresholdValue->setObjectName(QStringLiteral("scoreThresholdValue"));
    valueRow->addWidget(m_thresholdValue);
    value->addLayout(valueRow);
    m_slider = new QSlider(Qt::Horizontal, blocks);
    m_slider->setObjectName(QStringLiteral("scoreThresholdSlider"));
    m_slider->setRange(0, 20);
    // One slider step is 5 percent, so 0 to 20 covers 0 to 100 and 65 lands on step 13. lround
    // takes the nearest step, where a bare cast would turn 12.99 into 12.
    m_slider->setValue(static_cast<int>(std::lround(m_selectedThreshold / 5.0)));
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        m_selectedThreshold = step * 5.0;
        refresh();
    });
    value->addWidget(m_slider);
    return blocks;
}

void InvestorTableScoreFilterPopover::refresh()
{
    m_thresholdBlocks->setVisible(m_isThresholdActive);
    m_thresholdValue->setText(QString::number(static_cast<qint64>(m_selectedThreshold)) + QLatin1Char('%'));
    // A threshold alone cannot be applied: a sort order has to be chosen first, and
    // applyScoreFilter checks the same condition.
    m_apply->setEnabled(m_selectedSortOrder != SortOrder::None);
    // Showing or hiding the threshold block changes the height needed, so the resize comes after
    // the visibility is set.
    adjustSize();
}

void InvestorTableScoreFilterPopover::applyScoreFilter()
{
    // The method is public, so a caller may get here without the Apply button and its enabled
    // state.
    if (!m_viewModel || m_selectedSortOrder == SortOrder::None)
        return;
    m_viewModel->setScoreSortOrder(m_selectedSortOrder);
    if (m_isThresholdActive) {
        m_viewModel->setScoreFilterMode(m_selectedFilterMode);
        // The model holds a fraction: 65 goes back as 0.65, the reverse of the constructor's
        // factor of 100.
        m_viewModel->setScoreFilterThreshold(m_selectedThreshold / 100.0);
    } else {
        // Both parts are cleared, or an earlier threshold would stay in the model beside the new
        // sort order.
        m_viewModel->setScoreFilterMode(FilterMode::None);
        m_viewModel->setScoreFilterThreshold(std::nullopt);
    }
    // Turned on last, so that whoever reacts to the sort becoming active finds order, mode and
    // threshold already in place.
    m_viewModel->setIsScoreSortActive(true);
    Q_EMIT closeRequested();
}

// Resets the model and not the local copies, which are of no more use once the popover closes.
void InvestorTableScoreFilterPopover::clearScoreFilter()
{
    if (m_viewModel)
        m_viewModel->resetScoreFilter();
    Q_EMIT closeRequested();
}
