/*
 * Shows a sheet with an introduction page and one question page that is refilled for each step.
 * The view model holds the current step, where a value below 0 means the introduction, and the
 * profile being filled in. Edits in an input go to the view model through setAnswer; its signals
 * come back to showStep and showAnswer, which bring the widgets in line, so the buttons never
 * switch pages themselves. Both pages must be built before the signals are connected and showStep
 * first runs, as these use the widgets made there. An overlay covers the sheet while templates are
 * generated.
 */
#include "features/profile/questionnaire/ProfileQuestionsView.h"

#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "features/profile/questionnaire/QuestionnaireBackground.h"
#include "features/profile/questionnaire/QuestionnaireInputs.h"
#include "models/Palette.h"
#include "services/infra/UserActionTracker.h"
#include "ui/Icons.h"
#include "ui/SheetDialog.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString forwardButtonStyle = QStringLiteral(
    "QPushButton { color: white; padding: 12px 24px; border: 1px solid rgba(255,255,255,0.1); border-radius: 12px;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E4865E, stop:1 #D97550); }");

// Builds the buttons of both pages. A forward button is white on the orange gradient with its icon
// after the text; the other kind is dark on grey with the icon in front.
QPushButton *questionnaireButton(const QString &text, const QString &symbol, bool forward, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(TextStyle::font(14, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::named(symbol, forward ? QColor(Qt::white) : colorFromHex(QStringLiteral("111827"))));
    // Right-to-left layout moves the icon to the right of the text, so the arrow of "Next" points
    // away from the word.
    if (forward)
        button->setLayoutDirection(Qt::RightToLeft);
    button->setStyleSheet(forward ? forwardButtonStyle
                                  : QStringLiteral("QPushButton { color: #111827; background: #F4F4F4; padding: 12px 24px;"
                                                   " border: 1px solid rgba(255,255,255,0.1); border-radius: 12px; }"));
    return button;
}

// One row of the introduction: a round badge on the left, a title over a wrapped description on
// the right. The parent given owns the card, and the card owns its labels.
QWidget *questionnaireFeatureCard(const QString &icon, const QString &title, const QString &description, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("featureCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the border and background on the card itself; a rule
    // without a selector would also reach the labels inside it.
    card->setStyleSheet(QStringLiteral("#featureCard { background: #F4F4F4; border: 1px solid rgba(255,255,255,0.1); border-radius: 16px; }"
                                       "#featureCard:hover { border: 1px solid rgba(228,134,94,0.3); }"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(20);
    auto *badge = new QLabel(card);
    // The fixed 48 by 48 size goes with the 24px radius below: half the side makes the badge a
    // circle. Change both together.
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: #F4F4F4; border: 1px solid rgba(228,134,94,0.4); border-radius: 24px; }"));
    badge->setPixmap(Icons::pixmap(icon, {20, 20}, Palette::accentOrange(), card->devicePixelRatioF()));
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(TextStyle::label(title, 16, QFont::DemiBold, colorFromHex(QStringLiteral("111827")), card));
    QLabel *body = TextStyle::label(description, 14, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), card);
    body->setWordWrap(true);
    texts->addWidget(body);
    // The stretch of 1 gives the texts the width the badge leaves over, which the wrapped
    // description needs to run in long lines.
    layout->addLayout(texts, 1);
    return card;
}

} // namespace

// The completion and the service factory are moved on into the view model, so the view keeps
// neither. The view model is a child of the view and is destroyed with it.
ProfileQuestionsView::ProfileQuestionsView(std::function<void()> completion, OpenAIService::Factory aiServiceFactory, QWidget *parent)
    : QWidget(parent)
    , TypingSheetGuard(this, ProfileQuestionsViewModel::typingPlace())
    , m_viewModel(new ProfileQuestionsViewModel(std::move(completion), std::move(aiServiceFactory), this))
    , m_background(new ProfileQuestionsBackgroundView(this))
    , m_loading(nullptr)
    , m_headerTitle(TextStyle::label(QStringLiteral("Profile Setup"), 24, QFont::Bold, colorFromHex(QStringLiteral("111827")), this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("profileQuestionsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    m_headerTitle->setObjectName(QStringLiteral("profileSetupTitle"));
    header->addWidget(m_headerTitle);
    header->addStretch();
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeQuestionnaire"));
    close->setIcon(Icons::named(QStringLiteral("xmark"), colorFromHex(QStringLiteral("6B7280"))));
    close->setIconSize({16, 16});
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    header->addWidget(close);
    layout->addLayout(header);
    // The order of these two calls fixes the page numbers that showStep relies on: 0 is the
    // introduction, 1 the question page.
    m_pages->addWidget(buildIntroduction());
    m_pages->addWidget(buildQuestionPage());
    layout->addWidget(m_pages, 1);

    // The close button asks through requestSheetClose and does not emit dismissRequested itself;
    // that signal is emitted here after a completed submission.
    connect(close, &QToolButton::clicked, this, [this] { requestSheetClose(); });
    connect(m_viewModel, &ProfileQuestionsViewModel::currentStepChanged, this, &ProfileQuestionsView::showStep);
    connect(m_viewModel, &ProfileQuestionsViewModel::profileChanged, this, &ProfileQuestionsView::showAnswer);
    // The message is read anew each time the flag changes, before the line is shown, so the line
    // does not appear with the text of an earlier question.
    connect(m_viewModel, &ProfileQuestionsViewModel::showValidationErrorChanged, this, [this](bool shown) {
        m_validation->setText(m_viewModel->validationMessage());
        m_validation->setVisible(shown);
    });
    connect(m_viewModel, &ProfileQuestionsViewModel::errorMessageChanged, this, [this](const QString &message) {
        m_failure->setText(QStringLiteral("Your profile could not be saved: ") + message);
    });
    // m_failure is read once, when this connection is made, unlike in the lambdas above, which
    // read their label when the signal arrives. buildQuestionPage must therefore have created the
    // label already.
    connect(m_viewModel, &ProfileQuestionsViewModel::showErrorChanged, m_failure, &QWidget::setVisible);
    connect(m_viewModel, &ProfileQuestionsViewModel::isGeneratingTemplatesChanged, this, [this](bool generating) {
        // The check of m_loading keeps a repeated "true" from stacking a second overlay on the
        // first. The overlay is in no layout, so it gets its size here and later from resizeEvent,
        // and raise puts it above the pages.
        if (generating && !m_loading) {
            m_loading = new TemplateGenerationLoadingView(this);
            m_loading->setGeometry(rect());
            m_loading->show();
            m_loading->raise();
        } else if (!generating && m_loading) {
            // deleteLater leaves the overlay alive until control returns to the event loop.
            // Clearing the pointer at once keeps resizeEvent off it meanwhile and lets the next
            // generation create a new one.
            m_loading->deleteLater();
            m_loading = nullptr;
        }
    });
    // The background is a sibling of the header and the pages, outside the layout, so it has to be
    // put at the bottom of the stacking order or it could cover them.
    m_background->lower();
    // No signal has arrived yet, so the first state is drawn by hand. This comes last because
    // showStep touches widgets from both pages.
    showStep();
}

QWidget *ProfileQuestionsView::buildIntroduction()
{
    // The page scrolls only when the sheet is made smaller than its own size: at 1000 by 800 every
    // group shows whole, the wrapped texts at their full height.
    QScrollArea *scroll = pageScroll(QStringLiteral("introductionScroll"));
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("introductionPage"));
    page->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(60, 0, 60, 8);
    layout->setSpacing(0);

    auto *badge = new QLabel(page);
    badge->setPixmap(Icons::pixmap(QStringLiteral("brain.head.profile"), {36, 36}, Palette::accentOrange(), devicePixelRatioF()));
    badge->setAlignment(Qt::AlignCenter);
    // As with the card badges, the 50px radius is half of the fixed 100, which makes a circle.
    badge->setFixedSize(100, 100);
    badge->setStyleSheet(QStringLiteral("QLabel { border-radius: 50px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                        " stop:0 rgba(228,134,94,0.2), stop:1 rgba(228,134,94,0)); }"));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    QLabel *title = TextStyle::label(QStringLiteral("Tell Us About Your Company in Your Own Words"), 28, QFont::Bold,
                                     colorFromHex(QStringLiteral("111827")), page);
    title->setObjectName(QStringLiteral("introductionTitle"));
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    TextStyle::holdWrappedText(title, 480);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    QLabel *subtitle = TextStyle::label(QStringLiteral("Help us understand what you do by explaining your business in your own words. This allows us "
                                                       "to find your perfect investors and personalize the messages."),
                                        16, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), page);
    subtitle->setObjectName(QStringLiteral("introductionSubtitle"));
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setContentsMargins(32, 0, 32, 0);
    // The margins set above count as part of the label's width: of the 464 passed here, 32 on each
    // side are margin and 400 remain for the words.
    TextStyle::holdWrappedText(subtitle, 400 + 2 * 32);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    auto *cardColumn = new QWidget(page);
    auto *cards = new QVBoxLayout(cardColumn);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    cards->addWidget(questionnaireFeatureCard(QStringLiteral("magnifyingglass.circle.fill"), QStringLiteral("Deep Research"),
                                 QStringLiteral("We'll analyze each investor's background, interests, and investment history to find strong connection points"), cardColumn));
    cards->addWidget(questionnaireFeatureCard(QStringLiteral("person.2.circle.fill"), QStringLiteral("Perfect Match Analysis"),
                                 QStringLiteral("Your profile details help us identify investors who have the highest probability to be interested in your specific venture"),
                                 cardColumn));
    cards->addWidget(questionnaireFeatureCard(QStringLiteral("message.and.waveform.fill"), QStringLiteral("Personalized Messages"),
                                 QStringLiteral("Get highly personalized outreach messages that resonate with each investor's specific interests and experience"), cardColumn));
    // As wide as the title where the window is narrow, 640 where it has room.
    cardColumn->setMinimumWidth(480);
    cardColumn->setMaximumWidth(640);
    cardColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *cardRow = new QHBoxLayout;
    // The stretches on both sides keep the column centred once it has reached its maximum width
    // and the row still has room.
    cardRow->addStretch();
    cardRow->addWidget(cardColumn);
    cardRow->addStretch();
    layout->addLayout(cardRow);
    layout->addSpacing(20);

    QPushButton *startButton = questionnaireButton(QStringLiteral("Complete Your Profile"), QStringLiteral("arrow.right"), true, page);
    startButton->setObjectName(QStringLiteral("startQuestionnaire"));
    startButton->setFont(TextStyle::font(16, QFont::Medium));
    layout->addWidget(startButton, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    QLabel *caption = TextStyle::label(QStringLiteral("This will take about 2-3 minutes"), 14, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), page);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Called only when the layout is filled, because holdInScroll measures the page's minimum
    // width at that moment; widgets added later would not be counted.
    holdInScroll(scroll, page);
    connect(startButton, &QPushButton::clicked, this, &ProfileQuestionsView::start);
    return scroll;
}

// Builds the single page that serves every question. Titles, counter and answer start out empty,
// and showStep fills them and picks the fitting input from the stack.
QWidget *ProfileQuestionsView::buildQuestionPage()
{
    QScrollArea *scroll = pageScroll(QStringLiteral("questionScroll"));
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("questionPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(32);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *counterRow = new QHBoxLayout;
    counterRow->setSpacing(16);
    counterRow->addStretch();
    m_stepCounter = TextStyle::label(QString(), 14, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), page);
    m_stepCounter->setObjectName(QStringLiteral("stepCounter"));
    counterRow->addWidget(m_stepCounter);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("stepProgress"));
    m_progress->setFixedSize(200, 6);
    m_progress->setTextVisible(false);
    // The range starts at 0 but showStep sets step + 1, so the bar has some fill from the first
    // question on and is full on the last.
    m_progress->setRange(0, ProfileQuestionsViewModel::totalSteps);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { background: #E5E5E5; border: none; border-radius: 3px; }"
                                             "QProgressBar::chunk { background: #E4865E; border-radius: 3px; }"));
    counterRow->addWidget(m_progress);
    counterRow->addStretch();
    layout->addLayout(counterRow);

    m_questionTitle = TextStyle::label(QString(), 28, QFont::Bold, colorFromHex(QStringLiteral("111827")), page);
    m_questionTitle->setObjectName(QStringLiteral("questionTitle"));
    m_questionTitle->setAlignment(Qt::AlignCenter);
    m_questionTitle->setWordWrap(true);
    layout->addWidget(m_questionTitle);
    m_questionDescription = TextStyle::label(QString(), 16, QFont::Normal, colorFromHex(QStringLiteral("6B7280")), page);
    m_questionDescription->setObjectName(QStringLiteral("questionDescription"));
    m_questionDescription->setAlignment(Qt::AlignCenter);
    m_questionDescription->setWordWrap(true);
    m_questionDescription->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(m_questionDescription);

    m_inputs = new QStackedWidget(page);
    m_textArea = new EnhancedTextArea(m_inputs);
    m_fundingType = new FundingTypeSelector(m_inputs);
    m_amountField = new CustomTextField(m_inputs);
    m_amountField->setObjectName(QStringLiteral("amountField"));
    m_amountField->setPlaceholderText(QStringLiteral("e.g. 2500000, 2,500,000 or $2.5M"));
    m_textField = new CustomTextField(m_inputs);
    // The casts give the braced list one common element type; with three different widget classes
    // in it the loop would not compile.
    for (QWidget *input : {static_cast<QWidget *>(m_textArea), static_cast<QWidget *>(m_fundingType), static_cast<QWidget *>(m_amountField),
                           static_cast<QWidget *>(m_textField)})
        m_inputs->addWidget(input);
    // With the minimum of 560 set below, the inputs stay between 560 and 600 wide, whichever of
    // them is showing.
    m_inputs->setMaximumWidth(600);
    layout->addWidget(m_inputs, 0, Qt::AlignHCenter);
    m_inputs->setMinimumWidth(560);

    // One handler serves the four inputs because it looks up the question at the time of the edit,
    // not when connected. The question's field is a pointer to a member of OnboardingProfile, so
    // it tells setAnswer which answer to write.
    const auto writeAnswer = [this](const QString &text) { m_viewModel->setAnswer(m_viewModel->currentQuestion().field, text); };
    connect(m_textArea, &EnhancedTextArea::answerEdited, this, writeAnswer);
    connect(m_fundingType, &FundingTypeSelector::selectionEdited, this, writeAnswer);
    connect(m_amountField, &CustomTextField::answerEdited, this, writeAnswer);
    connect(m_textField, &CustomTextField::answerEdited, this, writeAnswer);

    m_validation = TextStyle::label(QString(), 14, QFont::Normal, Qt::red, page);
    m_validation->setObjectName(QStringLiteral("validationLine"));
    m_validation->setAlignment(Qt::AlignCenter);
    m_validation->setWordWrap(true);
    // Hidden from the start: an empty label that is visible would still take a line and the
    // layout's spacing of 32 between the inputs and the buttons.
    m_validation->setVisible(false);
    layout->addWidget(m_validation);
    m_failure = TextStyle::label(QString(), 14, QFont::Normal, Qt::red, page);
    m_failure->setObjectName(QStringLiteral("submissionFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setVisible(false);
    layout->addWidget(m_failure);

    auto *navigation = new QHBoxLayout;
    navigation->setSpacing(20);
    navigation->addStretch();
    m_previous = questionnaireButton(QStringLiteral("Previous"), QStringLiteral("arrow.left"), false, page);
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_next = questionnaireButton(QStringLiteral("Next"), QStringLiteral("arrow.right"), true, page);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_submit = questionnaireButton(QStringLiteral("Submit Profile"), QStringLiteral("checkmark"), true, page);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    navigation->addWidget(m_previous);
    navigation->addWidget(m_next);
    navigation->addWidget(m_submit);
    navigation->addStretch();
    layout->addLayout(navigation);
    layout->addStretch();

    // Previous and Next go straight to the view model, and the page follows through
    // currentStepChanged. Submit goes through the view, which has to ask for its own dismissal
    // afterwards.
    connect(m_previous, &QPushButton::clicked, m_viewModel, &ProfileQuestionsViewModel::previousStep);
    connect(m_next, &QPushButton::clicked, m_viewModel, &ProfileQuestionsViewModel::nextStep);
    connect(m_submit, &QPushButton::clicked, this, &ProfileQuestionsView::submit);
    holdInScroll(scroll, page);
    return scroll;
}

// Makes the frameless scroll area for either page. The page is resized with the viewport, so
// wrapped texts follow the width; with the horizontal bar off, anything wider would be out of
// reach, which is why holdInScroll sets a minimum width.
QScrollArea *ProfileQuestionsView::pageScroll(const QString &name)
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void ProfileQuestionsView::holdInScroll(QScrollArea *scroll, QWidget *page)
{
    scroll->setWidget(page);
    // This has to follow setWidget, which turns the page's background filling on; set earlier it
    // would be undone and the page would hide the background view.
    page->setAutoFillBackground(false);
    // The page scrolls up and down only: the sheet is never narrower than the page needs, so a
    // window manager that honours the minimum size cuts nothing at the sides.
    scroll->setMinimumWidth(page->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
}

// The hint is one constant, so moving between pages and questions does not change the size the
// sheet asks for.
QSize ProfileQuestionsView::sizeHint() const
{
    return preferredSize;
}

// Records the click, then moves to the first question. The "button_text" value repeats the start
// button's label by hand, so a new label has to be changed in both places.
void ProfileQuestionsView::start()
{
    UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Onboarding,
                                            UserActionTracker::rawValue(UserActionTracker::OnboardingAction::FirstButtonClicked), 0,
                                            ProfileQuestionsViewModel::viewName,
                                            {{QStringLiteral("button_text"), QStringLiteral("Complete Your Profile")}});
    // This does not switch the page directly: the change from a negative step to 0 reaches
    // showStep through currentStepChanged.
    m_viewModel->setCurrentStep(0);
}

void ProfileQuestionsView::submit()
{
    // A further click while templates are being generated is dropped here, so it does not call
    // completeOnboarding again.
    if (m_viewModel->isGeneratingTemplates())
        return;
    // An unfilled last answer takes the same path as the Next button, and completeOnboarding is
    // not called.
    if (!m_viewModel->currentAnswerIsFilled()) {
        m_viewModel->nextStep();
        return;
    }
    // The callback may run after the view is gone. QPointer turns null when the view is destroyed,
    // so the check inside skips the signal then; a captured plain "this" would dangle.
    QPointer<ProfileQuestionsView> self(this);
    m_viewModel->completeOnboarding([self] {
        if (self)
            Q_EMIT self->dismissRequested();
    });
}

// Brings every step-dependent widget in line with the view model. It runs once from the
// constructor and then on each currentStepChanged.
void ProfileQuestionsView::showStep()
{
    const int step = m_viewModel->currentStep();
    m_headerTitle->setVisible(step < 0);
    m_pages->setCurrentIndex(step < 0 ? 0 : 1);
    // On the introduction no question is current, so none is asked for and the hidden question
    // page keeps its old contents.
    if (step < 0)
        return;
    const ProfileQuestionsViewModel::Question &question = m_viewModel->currentQuestion();
    // The counter and the bar show the same step: on step 1 of 6 the bar is a sixth full.
    const int shownStep = step + 1;
    m_stepCounter->setText(QStringLiteral("Step %1 of %2").arg(shownStep).arg(ProfileQuestionsViewModel::totalSteps));
    m_progress->setValue(shownStep);
    m_questionTitle->setText(question.title);
    m_questionDescription->setText(question.description);
    // Refreshed here as well as by the signal, because the message can differ from question to
    // question even when the flag stays the same.
    m_validation->setText(m_viewModel->validationMessage());
    m_validation->setVisible(m_viewModel->showValidationError());
    // Steps count from 0, so with six steps the last is 5. Step 0 shows Next alone, steps 1 to 4
    // show Previous and Next, and step 5 shows Previous and Submit.
    const bool last = step == ProfileQuestionsViewModel::totalSteps - 1;
    m_previous->setVisible(step >= 1);
    m_next->setVisible(!last);
    m_submit->setVisible(last);
    // The two funding questions are told apart by comparing member pointers and come before the
    // general test, since each has an input of its own. The remaining questions share the text
    // area or the one-line field.
    if (question.field == &OnboardingProfile::fundingType)
        m_inputs->setCurrentWidget(m_fundingType);
    else if (question.field == &OnboardingProfile::fundingAmount)
        m_inputs->setCurrentWidget(m_amountField);
    else if (m_viewModel->isTextAreaQuestion())
        m_inputs->setCurrentWidget(m_textArea);
    else
        m_inputs->setCurrentWidget(m_textField);
    // A one-line field keeps one line's height; the stack would stretch it to the text area's.
    const bool oneLine = m_inputs->currentWidget() == m_amountField || m_inputs->currentWidget() == m_textField;
    // The amount field's height serves for both one-line inputs, as they are of the same class.
    // QWIDGETSIZE_MAX lifts the limit again; without it a text area after a one-line question
    // would stay squeezed to one line.
    m_inputs->setMaximumHeight(oneLine ? m_amountField->sizeHint().height() : QWIDGETSIZE_MAX);
    // Comes after the input is chosen, because showAnswer writes into whichever input is current.
    showAnswer();
}

// Copies the stored answer of the current question into the visible input. It runs after a step
// change and on each profileChanged, so edits made through writeAnswer can come back here too.
void ProfileQuestionsView::showAnswer()
{
    if (m_viewModel->currentStep() < 0)
        return;
    const QString answer = m_viewModel->answer(m_viewModel->currentQuestion().field);
    // The stack holds four inputs, and the two tested below are the ones that are not a
    // CustomTextField, so the static_cast in the last branch is valid. A fifth input of another
    // class would need its own branch.
    QWidget *input = m_inputs->currentWidget();
    if (input == m_textArea)
        m_textArea->showAnswer(answer);
    else if (input == m_fundingType)
        m_fundingType->setSelection(answer);
    else
        static_cast<CustomTextField *>(input)->showAnswer(answer);
}

// The background and the overlay are in no layout, so they are fitted to the view by hand on every
// resize. The overlay exists only during generation, hence the check.
void ProfileQuestionsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    if (m_loading)
        m_loading->setGeometry(rect());
}
