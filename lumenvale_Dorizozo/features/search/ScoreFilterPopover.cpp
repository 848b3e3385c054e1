/*
 * Builds the fit-score popover as two stacked layers, the controls and an explanation, and edits a
 * private copy of the model's choice. User input on the controls changes that copy, and refresh()
 * brings the dependent widgets in line with it. The model is written only when Apply or Clear is
 * clicked, so closing by the close button discards the edits. Separately, refreshFitScores()
 * follows the model's signal and decides whether the controls can be used or lie blurred behind
 * the explanation.
 */
#include "features/search/ScoreFilterPopover.h"

#include "features/search/FilterPopoverParts.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/SegmentedControl.h"
#include "ui/TextStyle.h"
#include "ui/ToggleSwitch.h"

#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using Order = ExploreInvestorsViewModel::ScoreSortOrder;
using Mode = ExploreInvestorsViewModel::ScoreFilterMode;

// Gives -1, no segment, for an order that is neither of the two. The handler in buildMainCard maps
// the indexes back, so the order of the labels, this mapping and that handler have to change
// together.
int segmentOfOrder(Order order)
{
    return order == Order::Descending ? 0 : order == Order::Ascending ? 1 : -1;
}

// Pairs with the filterMode handler in the same way: 0 is GreaterThan, 1 is LessThan, and -1
// stands for no comparison.
int segmentOfMode(Mode mode)
{
    return mode == Mode::GreaterThan ? 0 : mode == Mode::LessThan ? 1 : -1;
}

// Makes a fixed-width card and returns its layout through stack. The name serves as object name
// and as the style sheet's selector, which confines background and border to the card itself;
// without the selector they would cascade to the widgets inside. The card has no parent until the
// caller puts it in a layout.
QFrame *scorePopoverCard(const QString &name, const QString &fill, int margin, int spacing, bool border, QVBoxLayout **stack)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setFixedWidth(380);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3; border-radius: 10px; }")
                            .arg(name, fill, border ? QStringLiteral("1px solid #DADADA") : QStringLiteral("none")));
    *stack = new QVBoxLayout(card);
    (*stack)->setContentsMargins(margin, margin, margin, margin);
    (*stack)->setSpacing(spacing);
    return card;
}

} // namespace

// Takes the choice from the model once, so later changes to the model's sort or threshold do not
// reach an open popover. A null model is accepted: the choice then holds its defaults and the
// popover shows the explanation.
ScoreFilterPopover::ScoreFilterPopover(ExploreInvestorsViewModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_choice(model ? ScoreFilterChoice::fromModel(*model) : ScoreFilterChoice())
{
    setObjectName(QStringLiteral("ScoreFilterPopover"));
    auto *layers = new QStackedLayout(this);
    // StackAll keeps both layers visible at once. With the default mode only the current one would
    // show, and there would be no controls behind the explanation.
    layers->setStackingMode(QStackedLayout::StackAll);
    m_mainCard = buildMainCard();
    m_explanation = new QWidget;
    m_explanation->setObjectName(QStringLiteral("scoreExplanation"));
    auto *centre = new QVBoxLayout(m_explanation);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(buildExplanationCard(), 0, Qt::AlignCenter);
    layers->addWidget(m_explanation);
    layers->addWidget(m_mainCard);
    m_explanation->raise();
    if (m_model)
        connect(m_model, &ExploreInvestorsViewModel::hasInvestorFitScoresChanged, this, &ScoreFilterPopover::refreshFitScores);
    // The controls got their starting values before their signals were connected, so nothing has
    // set the label, the threshold block's visibility or Apply's state yet.
    refresh();
    refreshFitScores();
}

QWidget *ScoreFilterPopover::buildMainCard()
{
    QVBoxLayout *stack = nullptr;
    QFrame *card = scorePopoverCard(QStringLiteral("scoreMainCard"), QStringLiteral("#FFFFFF"), 20, 24, true, &stack);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(FilterPopoverParts::caption(QStringLiteral("Investor Fit Score"), Palette::inkBlack(), 13, true));
    titleRow->addStretch(1);
    QPushButton *close = FilterPopoverParts::iconButton(QStringLiteral("xmark"), Palette::textSecondary());
    close->setObjectName(QStringLiteral("closeButton"));
    titleRow->addWidget(close);
    stack->addLayout(titleRow);

    auto *sortSection = new QVBoxLayout;
    sortSection->setSpacing(10);
    sortSection->addWidget(FilterPopoverParts::caption(QStringLiteral("Sort by Score"), Palette::textSecondary()));
    m_sortOrder = new SegmentedControl({QStringLiteral("Highest First"), QStringLiteral("Lowest First")});
    m_sortOrder->setObjectName(QStringLiteral("sortOrder"));
    // The starting values of all four controls are set before the connections further down, so
    // setting them does not write back into m_choice.
    m_sortOrder->setCurrentIndex(segmentOfOrder(m_choice.sortOrder));
    sortSection->addWidget(m_sortOrder);
    stack->addLayout(sortSection);

    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(142, 142, 147, 77); border: none;"));
    stack->addWidget(divider);

    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(FilterPopoverParts::caption(QStringLiteral("Filter by Score Threshold"), Palette::inkBlack()));
    switchRow->addStretch(1);
    m_thresholdSwitch = new ToggleSwitch(nullptr, Palette::accentOrange());
    m_thresholdSwitch->setObjectName(QStringLiteral("thresholdSwitch"));
    m_thresholdSwitch->setCheckable(true);
    m_thresholdSwitch->setChecked(m_choice.isThresholdActive);
    switchRow->addWidget(m_thresholdSwitch);
    stack->addLayout(switchRow);

    // One container for comparison, label and slider, so that refresh() can show or hide them with
    // a single call.
    m_thresholdBlocks = new QWidget;
    auto *blocks = new QVBoxLayout(m_thresholdBlocks);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(16);
    blocks->addWidget(FilterPopoverParts::caption(QStringLiteral("Comparison"), Palette::textSecondary(), 10));
    m_filterMode = new SegmentedControl({QStringLiteral("Greater than or equal (≥)"), QStringLiteral("Less than or equal (≤)")});
    m_filterMode->setObjectName(QStringLiteral("filterMode"));
    m_filterMode->setCurrentIndex(segmentOfMode(m_choice.filterMode));
    blocks->addWidget(m_filterMode);
    auto *thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(FilterPopoverParts::caption(QStringLiteral("Threshold"), Palette::textSecondary(), 10));
    thresholdRow->addStretch(1);
    m_thresholdLabel = FilterPopoverParts::caption(QString(), Palette::accentOrange());
    m_thresholdLabel->setObjectName(QStringLiteral("thresholdLabel"));
    thresholdRow->addWidget(m_thresholdLabel);
    blocks->addLayout(thresholdRow);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("thresholdSlider"));
    m_slider->setRange(0, 20);
    // The slider counts steps of 5 %, so 0 to 20 covers 0 to 100 %. A stored 67 % sits at step 13
    // (67 / 5 = 13.4, cut off), yet m_choice keeps 67 and the label shows it until the slider is
    // moved; only then does the value become a multiple of 5.
    m_slider->setValue(int(m_choice.thresholdPercent / 5.0));
    blocks->addWidget(m_slider);
    stack->addWidget(m_thresholdBlocks);

    auto *note = FilterPopoverParts::caption(QStringLiteral("When active, score sorting will temporarily override other filters."), Palette::textSecondary(), 10);
    // Held at the card's inner width: wrapped at its hint it would take the sort control's height.
    TextStyle::holdWrappedText(note, 380 - 2 * 20);
    stack->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *clear = FilterPopoverParts::filledButton(QStringLiteral("Clear"), Palette::coolGray(), 6, 8, 8);
    clear->setObjectName(QStringLiteral("clearButton"));
    m_apply = FilterPopoverParts::filledButton(QStringLiteral("Apply"), Palette::accentOrange(), 6, 8, 8);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    buttons->addWidget(clear, 1);
    buttons->addWidget(m_apply, 1);
    stack->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &ScoreFilterPopover::closeRequested);
    connect(m_sortOrder, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_choice.sortOrder = index == 0 ? Order::Descending : index == 1 ? Order::Ascending : Order::None;
        refresh();
    });
    // Needs no refresh(), because neither the label, the threshold block nor Apply depends on the
    // comparison.
    connect(m_filterMode, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_choice.filterMode = index == 0 ? Mode::GreaterThan : index == 1 ? Mode::LessThan : Mode::None;
    });
    connect(m_thresholdSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        m_choice.isThresholdActive = on;
        refresh();
    });
    // Turns steps back into percent: step 13 becomes 65.
    connect(m_slider, &QSlider::valueChanged, this, [this](int steps) {
        m_choice.thresholdPercent = steps * 5.0;
        refresh();
    });
    // Ends the sort in the model directly and leaves m_choice as it is. The model is tested at the
    // time of the click because the QPointer turns null if the model is destroyed while the
    // popover is open; the popover asks to be closed either way.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->clearScoreSort();
        Q_EMIT closeRequested();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_choice.applyTo(*m_model);
        Q_EMIT closeRequested();
    });
    return card;
}

QWidget *ScoreFilterPopover::buildExplanationCard()
{
    QVBoxLayout *stack = nullptr;
    QFrame *card = scorePopoverCard(QStringLiteral("scoreExplanationCard"), QStringLiteral("rgba(255, 255, 255, 242)"), 40, 16, false, &stack);
    auto *icon = new QLabel;
    // Rendered for the screen's pixel ratio so that the icon stays sharp on high-density displays.
    icon->setPixmap(Icons::pixmap(QStringLiteral("chart.bar.fill"), QSize(40, 40), Palette::textSecondary(), devicePixelRatioF()));
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *headline = FilterPopoverParts::caption(QStringLiteral("No Investor Fit Scores Available"), Palette::inkBlack(), 13, true);
    headline->setAlignment(Qt::AlignCenter);
    headline->setWordWrap(true);
    stack->addWidget(headline);
    QLabel *body = FilterPopoverParts::caption(QStringLiteral("Please first match investors to generate fit scores before you can filter by them."),
                                               Palette::textSecondary(), 12);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    stack->addWidget(body);
    QPushButton *gotIt = FilterPopoverParts::filledButton(QStringLiteral("Got it"), Palette::accentOrange(), 6, 24, 8);
    gotIt->setObjectName(QStringLiteral("gotItButton"));
    stack->addWidget(gotIt, 0, Qt::AlignHCenter);
    connect(gotIt, &QPushButton::clicked, this, &ScoreFilterPopover::closeRequested);
    return card;
}

// Derives the dependent widgets from m_choice. It uses members that buildMainCard creates, so it
// cannot run before that has returned.
void ScoreFilterPopover::refresh()
{
    m_thresholdBlocks->setVisible(m_choice.isThresholdActive);
    m_thresholdLabel->setText(QString::number(qint64(m_choice.thresholdPercent)) + QLatin1Char('%'));
    m_apply->setEnabled(m_choice.canApply());
}

// Runs at construction and on each change the model signals, so the popover switches over while
// open. A missing model counts as having no scores.
void ScoreFilterPopover::refreshFitScores()
{
    const bool hasScores = m_model && m_model->hasInvestorFitScores();
    m_explanation->setVisible(!hasScores);
    // Disabling the card disables every control in it, including its close button; "Got it" stays
    // usable because it sits in the other layer. Enabling it again leaves Apply disabled if
    // refresh() had disabled it for want of a sort order.
    m_mainCard->setEnabled(hasScores);
    if (hasScores) {
        // The widget owns its effect, so this deletes the blur, just as setting a new one below
        // replaces an earlier one.
        m_mainCard->setGraphicsEffect(nullptr);
        return;
    }
    auto *blur = new QGraphicsBlurEffect(m_mainCard);
    blur->setBlurRadius(8);
    m_mainCard->setGraphicsEffect(blur);
}
