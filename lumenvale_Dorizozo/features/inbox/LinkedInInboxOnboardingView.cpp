/*
 * Runs a fixed-size setup wizard for an inbox: one page at a time in a scroll area, with a footer
 * of progress dots, Back and Continue below it. The view model holds the current step and all the
 * entered values; pages are built from it and write edits straight back, and its signals make the
 * view rebuild the page or refresh just the part that changed. Moving to another step throws the
 * old page away, so nothing typed lives in the widgets alone. Continue advances the model, first
 * opening the stored settings if that has not succeeded yet, and on the last step it completes the
 * setup and then calls the completion callback.
 */
#include "features/inbox/LinkedInInboxOnboardingView.h"

#include "features/profile/editors/KeyedCardColumn.h"
#include "features/profile/editors/ListMoves.h"
#include "features/profile/editors/QABlockBuilderView.h"
#include "features/profile/editors/SequenceStepRow.h"
#include "features/profile/store/ChangedElsewhereQuestion.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The step texts are the dark text colour at the tone each text is given.
QColor wizardTone(double tone)
{
    return Palette::withOpacity(Palette::inkBlack(), tone);
}

// Wrapping matters because the step area never scrolls sideways: a long text has to break within
// the column. Short captions that should stay on one line use TextStyle::label directly instead.
QLabel *wizardText(const QString &text, int size, QFont::Weight weight, double tone, QWidget *parent)
{
    QLabel *label = TextStyle::label(text, size, weight, wizardTone(tone), parent);
    label->setWordWrap(true);
    return label;
}

// One circle per step, accent up to the current one, which is drawn a little larger.
class InboxWizardDots : public QWidget
{
public:
    // Each step gets a slot 12 wide, so the widget's width follows stepCount. The height of 10
    // leaves room for the enlarged dot, which is 7.8 across. The model is only read while
    // painting, so whoever changes the step has to ask for a repaint; showFooter() does that.
    InboxWizardDots(const LinkedInInboxOnboardingViewModel *viewModel, QWidget *parent)
        : QWidget(parent)
        , m_viewModel(viewModel)
    {
        setFixedSize(LinkedInInboxOnboardingViewModel::stepCount * 12, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const int current = int(m_viewModel->currentStep());
        for (int step = 0; step < LinkedInInboxOnboardingViewModel::stepCount; ++step) {
            const double diameter = step == current ? 6 * 1.3 : 6;
            // The centre is the middle of the step's 12 wide slot: step 0 lands at x = 6 and step
            // 2 at 3 + 24 + 3 = 30. Growing the current dot from 6 to 7.8 therefore moves no other
            // dot.
            const QPointF centre(3 + step * 12 + 3, height() / 2.0);
            painter.setBrush(step <= current ? Palette::accentOrange() : Palette::withOpacity(Palette::coolGray(), 0.3));
            painter.drawEllipse(centre, diameter / 2, diameter / 2);
        }
    }

private:
    const LinkedInInboxOnboardingViewModel *m_viewModel;
};

// A rounded tile or circle in the soft accent gradient with an accent symbol on it.
QLabel *wizardBadge(const QString &icon, int size, int radius, int iconSize, QWidget *parent)
{
    const qreal ratio = parent->devicePixelRatioF();
    // The pixmap is allocated in device pixels but painted in logical ones: a size of 80 at a
    // ratio of 2 gives 160 by 160 pixels, and setting the ratio keeps the coordinates below at 0
    // to 80. A new pixmap holds undefined content, so it is cleared to transparent before anything
    // is drawn.
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient soft(0, 0, size, size);
    soft.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.15));
    soft.setColorAt(1, Palette::withOpacity(Palette::accentOrangeDark(), 0.1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(soft);
    // The radius picks the shape: 40 on a size of 80 is half the side and gives a circle, while 12
    // on a size of 56 gives a rounded tile.
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    // Centres the symbol by integer division: a size of 80 with a 36 icon leaves 22 on each side.
    // An odd difference would put the symbol half a point up and to the left.
    const int inset = (size - iconSize) / 2;
    painter.drawPixmap(inset, inset, Icons::pixmap(icon, {iconSize, iconSize}, Palette::accentOrange(), ratio));
    // Painting is finished before the label takes its copy, because a pixmap shares its data and
    // should not be copied while a painter is still active on it.
    painter.end();
    auto *badge = new QLabel(parent);
    badge->setPixmap(picture);
    badge->setFixedSize(size, size);
    return badge;
}

QWidget *wizardFeaturePill(const QString &text, const QString &icon, QWidget *parent)
{
    auto *pill = new QFrame(parent);
    // The style is bound to this object name because QLabel is itself a QFrame: a plain QFrame
    // rule would also draw the border and background around the glyph and the text inside the
    // pill.
    pill->setObjectName(QStringLiteral("featurePill"));
    pill->setStyleSheet(QStringLiteral("QFrame#featurePill { background: rgba(244,244,244,0.6); border: 1px solid rgba(228,134,94,0.2); border-radius: 14px; }"));
    auto *layout = new QHBoxLayout(pill);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    auto *glyph = new QLabel(pill);
    glyph->setPixmap(Icons::pixmap(icon, {12, 12}, Palette::accentOrange(), pill->devicePixelRatioF()));
    layout->addWidget(glyph);
    layout->addWidget(TextStyle::label(text, 12, QFont::Medium, wizardTone(0.8), pill));
    return pill;
}

QWidget *wizardInstructionStep(const QString &number, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel *badge = TextStyle::label(number, 12, QFont::Bold, Palette::accentOrange(), row);
    // The fixed 24 by 24 size goes with the 12px radius in the style below, half the side, which
    // makes the badge a circle. Change the two together.
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                        " stop:0 rgba(228,134,94,0.2), stop:1 rgba(217,117,80,0.1)); }"));
    // Top alignment keeps the number beside the first line when the text wraps; the text takes all
    // the remaining width.
    layout->addWidget(badge, 0, Qt::AlignTop);
    layout->addWidget(wizardText(text, 14, QFont::Medium, 0.8, row), 1);
    return row;
}

// A step's column: the step's own spacing, 8 points above and below.
QVBoxLayout *wizardColumn(QWidget *step, int spacing, int padding = 8)
{
    auto *layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, padding, 0, padding);
    layout->setSpacing(spacing);
    return layout;
}

void addWizardStepHeader(QVBoxLayout *column, const QString &title, const QString &description, QWidget *parent)
{
    column->addWidget(wizardText(title, 18, QFont::DemiBold, 1.0, parent));
    QLabel *detail = wizardText(description, 14, QFont::Normal, 0.8, parent);
    column->addWidget(detail);
}

// Both styles share the same padding and radius and differ only in the background, so the button
// keeps its size when showFooter() switches between them.
const char *const wizardContinueEnabledStyle = "QPushButton { color: white; border: none; border-radius: 8px; padding: 10px 16px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #E4865E, stop:1 #D97550); }";
const char *const wizardContinueDisabledStyle = "QPushButton { color: white; border: none; border-radius: 8px; padding: 10px 16px; background: #D1D5DB; }";

} // namespace

// Builds the fixed frame first, then connects the model, and only then shows the first page.
// showStep() ends in showFooter(), which uses the dots and buttons made by buildFooter(), so the
// footer has to exist before it runs. The onComplete callback may be empty; finish() checks it
// before the call.
LinkedInInboxOnboardingView::LinkedInInboxOnboardingView(LinkedInInboxOnboardingViewModel *viewModel, std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_onComplete(std::move(onComplete))
{
    // The view takes ownership: the model is destroyed along with it, so the caller must not
    // delete it or go on using it after the view is gone.
    m_viewModel->setParent(this);
    setObjectName(QStringLiteral("linkedInInboxOnboarding"));
    setFixedSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 32, 0, 0);
    layout->setSpacing(0);
    m_stepArea = new QScrollArea(this);
    m_stepArea->setObjectName(QStringLiteral("wizardStepArea"));
    // The page is stretched to the size of the viewport, which is what lets the stretches in the
    // steps centre their content vertically. A page taller than the viewport scrolls instead.
    m_stepArea->setWidgetResizable(true);
    m_stepArea->setFrameShape(QFrame::NoFrame);
    m_stepArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its viewport both stay unpainted so that the card drawn in paintEvent()
    // shows through behind the page.
    m_stepArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_stepArea->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_stepArea, 1);
    layout->addWidget(buildFooter());

    m_errorAlert = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("LinkedIn Inbox Not Set Up"), QString(), QMessageBox::NoButton, this);
    m_errorAlert->setObjectName(QStringLiteral("wizardErrorAlert"));
    // As the only button and one with the reject role, OK is also what the Escape key triggers.
    m_errorAlert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    m_errorAlert->setWindowModality(Qt::WindowModal);
    // However the alert is closed, the model's error flag is lowered again. finish() reads that
    // flag to decide whether the setup went through.
    connect(m_errorAlert, &QMessageBox::finished, m_viewModel, [this] { m_viewModel->setShowError(false); });

    connect(m_viewModel, &LinkedInInboxOnboardingViewModel::currentStepChanged, this, &LinkedInInboxOnboardingView::showStep);
    connect(m_viewModel, &LinkedInInboxOnboardingViewModel::isLoadingChanged, this, &LinkedInInboxOnboardingView::showFooter);
    // Typing in the days field refreshes the footer only. Rebuilding the page here would replace
    // the field under the user's cursor on each keystroke.
    connect(m_viewModel, &LinkedInInboxOnboardingViewModel::inboxProcessingDaysChanged, this, &LinkedInInboxOnboardingView::showFooter);
    connect(m_viewModel, &LinkedInInboxOnboardingViewModel::loginStateChanged, this, [this] {
        showFooter();
        showSignInButton();
    });
    // The list of rows is updated within the current page, and the footer follows since whether
    // the user may proceed is asked from the model again.
    connect(m_viewModel, &LinkedInInboxOnboardingViewModel::outreachSequenceItemsChanged, this, [this] {
        showSequence();
        showFooter();
    });
    connect(m_viewModel, &LinkedInInboxOnboardingViewModel::errorChanged, this, &LinkedInInboxOnboardingView::showErrorAlert);
    // The input fields take their values from the model once, when they are built, and do not
    // listen to it afterwards. When the model replaces typed values itself, the whole page is
    // built anew to show them.
    connect(m_viewModel, &LinkedInInboxOnboardingViewModel::typedFieldsReplaced, this, &LinkedInInboxOnboardingView::showStep);
    // Handed over before the stored settings are opened, so the model already has the question
    // when that work starts.
    m_viewModel->setConflictQuestion(ChangedElsewhereQuestion::over(this));
    showStep();
    // The result is not awaited here. If the settings have not been opened by the time Continue is
    // pressed, openStoredThenContinue() tries again.
    m_viewModel->openStoredSettings();
}

// Runs each time the widget is shown, not just the first time, so the model call has to cope with
// being repeated.
void LinkedInInboxOnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewModel->takeDocumentsCopy();
}

// Creates the footer once; it lives outside the scroll area, so Back and Continue survive the page
// rebuild that their own clicks cause. Text, icon, style and visibility are left to showFooter(),
// which has to run before the footer is ready to be seen.
QWidget *LinkedInInboxOnboardingView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(32, 0, 32, 24);
    layout->setSpacing(20);
    m_dots = new InboxWizardDots(m_viewModel, footer);
    m_dots->setObjectName(QStringLiteral("wizardDots"));
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_back = new QPushButton(Icons::named(QStringLiteral("chevron.left"), Palette::steelGray()), QStringLiteral("Back"), footer);
    m_back->setObjectName(QStringLiteral("wizardBackButton"));
    m_back->setFont(TextStyle::font(13, QFont::Medium));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("QPushButton { color: #6B7280; background: #F4F4F4; border: 1px solid rgba(209,213,219,0.3); border-radius: 8px;"
                                         " padding: 10px 16px; }"));
    connect(m_back, &QPushButton::clicked, m_viewModel, &LinkedInInboxOnboardingViewModel::previousStep);
    m_continue = new QPushButton(footer);
    m_continue->setObjectName(QStringLiteral("wizardContinueButton"));
    m_continue->setFont(TextStyle::font(13, QFont::Medium));
    m_continue->setCursor(Qt::PointingHandCursor);
    // Reversing the direction puts the icon after the text, so the chevron points onward from the
    // right-hand side of the word.
    m_continue->setLayoutDirection(Qt::RightToLeft);
    m_continue->setMinimumHeight(36);
    m_continueSpinner = new Spinner(m_continue, 16, Qt::white);
    // A layout inside the button keeps the spinner centred as the button changes width. The
    // button's own text and icon are not part of it and are cleared by showFooter() while loading.
    auto *inside = new QHBoxLayout(m_continue);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(m_continueSpinner, 0, Qt::AlignCenter);
    connect(m_continue, &QPushButton::clicked, this, &LinkedInInboxOnboardingView::pressContinue);
    row->addWidget(m_back);
    // The stretch holds Continue at the right edge even when Back is hidden on the first step.
    row->addStretch(1);
    row->addWidget(m_continue);
    layout->addLayout(row);
    return footer;
}

// The returned page belongs to the scroll area and is deleted by the next showStep(), so callers
// should ask again rather than keep the pointer.
QWidget *LinkedInInboxOnboardingView::stepContent() const
{
    return m_stepArea->widget();
}

// Rebuilds the page for the model's current step from scratch, then brings the footer in line. It
// also serves to reload the same step when the model has replaced its values.
void LinkedInInboxOnboardingView::showStep()
{
    // Both point into the page that setWidget() is about to delete. Clearing them first means
    // showSequence() and showSignInButton() do nothing on steps without those widgets; buildStep()
    // sets the one that its page needs.
    m_sequence = nullptr;
    m_signIn = nullptr;
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("wizardStepColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(40, 20, 40, 20);
    layout->addWidget(buildStep(m_viewModel->currentStep()));
    // The scroll area takes ownership of the new column and deletes the previous one. The column
    // already has its layout at this point, as QScrollArea requires.
    m_stepArea->setWidget(column);
    // This has to follow setWidget(), which turns background filling on for the widget it is
    // given; set earlier, it would be undone and the page would cover the card.
    column->setAutoFillBackground(false);
    showFooter();
}

// Derives the whole footer from the model each time, so it can be called after any change and in
// any order. For example, loading on the last step with canProceed true gives a disabled button
// that keeps its gradient and shows the spinner in place of "Start Processing".
void LinkedInInboxOnboardingView::showFooter()
{
    const LinkedInInboxOnboardingStep step = m_viewModel->currentStep();
    const bool loading = m_viewModel->isLoading();
    const bool canProceed = m_viewModel->canProceed();
    m_back->setVisible(step != LinkedInInboxOnboardingStep::Welcome);
    const bool last = step == LinkedInInboxOnboardingStep::Completion;
    m_continue->setText(loading ? QString() : last ? QStringLiteral("Start Processing") : QStringLiteral("Continue"));
    m_continue->setIcon(loading || last ? QIcon() : Icons::named(QStringLiteral("chevron.right"), Qt::white));
    // With neither text nor icon the button would shrink to little more than its padding, so it is
    // held at 60 to leave room for the spinner.
    m_continue->setMinimumWidth(loading ? 60 : 0);
    m_continue->setStyleSheet(QString::fromLatin1(canProceed ? wizardContinueEnabledStyle : wizardContinueDisabledStyle));
    // The style follows canProceed alone, while clicking also needs loading to be over. A button
    // that is merely busy therefore does not turn grey.
    m_continue->setEnabled(canProceed && !loading);
    m_continueSpinner->setVisible(loading);
    m_dots->update();
}

// Follows the model's error flag in both directions: raised, the alert opens with the current
// message; lowered, an alert still on screen is closed and a hidden one is left alone.
void LinkedInInboxOnboardingView::showErrorAlert()
{
    if (!m_viewModel->showError()) {
        if (m_errorAlert->isVisible())
            m_errorAlert->close();
        return;
    }
    m_errorAlert->setText(m_viewModel->errorMessage());
    // Opening returns at once instead of blocking, so the answer arrives through the finished
    // signal connected in the constructor.
    m_errorAlert->open();
}

void LinkedInInboxOnboardingView::pressContinue()
{
    // The same condition that enables the button is checked again, so the state at the moment of
    // the press decides and not the footer's last refresh.
    if (!m_viewModel->canProceed() || m_viewModel->isLoading())
        return;
    if (m_viewModel->currentStep() == LinkedInInboxOnboardingStep::Completion)
        finish();
    else if (!m_viewModel->hasOpenedStoredSettings())
        openStoredThenContinue();
    else
        m_viewModel->nextStep();
}

// Moves on only if the stored settings could be opened; otherwise the wizard stays on the same
// step and the next press of Continue tries once more.
QCoro::Task<> LinkedInInboxOnboardingView::openStoredThenContinue()
{
    // The view can be deleted while the coroutine is suspended, and the model goes with it. The
    // guard must therefore be tested before m_viewModel is touched, which the order of the
    // condition below ensures.
    QPointer<LinkedInInboxOnboardingView> self(this);
    co_await m_viewModel->openStoredSettings();
    if (self && m_viewModel->hasOpenedStoredSettings())
        m_viewModel->nextStep();
}

// Completes the setup through the model and reports to the owner only on success. If the model
// shows an error, the wizard stays on the last step and the callback is not called, so the user
// can press the button again.
QCoro::Task<> LinkedInInboxOnboardingView::finish()
{
    QPointer<LinkedInInboxOnboardingView> self(this);
    co_await m_viewModel->completeOnboarding();
    // The guard comes first here too, since reading the error flag goes through a member of the
    // view.
    if (!self || m_viewModel->showError())
        co_return;
    if (m_onComplete)
        m_onComplete();
}

QWidget *LinkedInInboxOnboardingView::buildStep(LinkedInInboxOnboardingStep step)
{
    // There is no default case, so a compiler can warn when a new step has no page. Completion
    // leaves the switch and shares the final return, which also gives a value outside the
    // enumeration a page.
    switch (step) {
    case LinkedInInboxOnboardingStep::Welcome:
        return welcomeStep();
    case LinkedInInboxOnboardingStep::LinkedinAccount:
        return linkedinAccountStep();
    case LinkedInInboxOnboardingStep::InboxDepth:
        return inboxDepthStep();
    case LinkedInInboxOnboardingStep::MessageSequence:
        return messageSequenceStep();
    case LinkedInInboxOnboardingStep::AdditionalContacts:
        return additionalContactsStep();
    case LinkedInInboxOnboardingStep::KnowledgeBase:
        return knowledgeBaseStep();
    case LinkedInInboxOnboardingStep::Completion:
        break;
    }
    return completionStep();
}

QWidget *LinkedInInboxOnboardingView::welcomeStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("wizardWelcomeStep"));
    QVBoxLayout *layout = wizardColumn(step, 32);
    // Equal stretches above and below centre the content vertically when it is shorter than the
    // viewport.
    layout->addStretch(1);
    layout->addWidget(wizardBadge(QStringLiteral("envelope.badge.fill"), 80, 40, 36, step), 0, Qt::AlignLeft);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(16);
    texts->addWidget(wizardText(QStringLiteral("AI-Powered LinkedIn Inbox"), 28, QFont::Bold, 1.0, step));
    texts->addWidget(wizardText(QStringLiteral("Intelligent message processing and automated responses"), 16, QFont::Medium, 0.7, step));
    texts->addWidget(wizardText(QStringLiteral("Transform your LinkedIn inbox with AI-powered automation. Setup takes 5 minutes."), 14, QFont::Normal, 0.6, step));
    layout->addLayout(texts);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(wizardFeaturePill(QStringLiteral("Smart Replies"), QStringLiteral("sparkles"), step));
    pills->addWidget(wizardFeaturePill(QStringLiteral("Auto Processing"), QStringLiteral("clock.arrow.circlepath"), step));
    pills->addStretch(1);
    layout->addLayout(pills);
    layout->addStretch(1);
    return step;
}

QWidget *LinkedInInboxOnboardingView::linkedinAccountStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("wizardLinkedInStep"));
    QVBoxLayout *layout = wizardColumn(step, 32);
    layout->addStretch(1);
    auto *card = new QFrame(step);
    card->setObjectName(QStringLiteral("wizardSetupCard"));
    card->setStyleSheet(QStringLiteral("QFrame#wizardSetupCard { background: rgba(244,244,244,0.4); border: 1px solid rgba(209,213,219,0.3); border-radius: 16px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(24);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(wizardBadge(QStringLiteral("link.circle.fill"), 56, 12, 28, card));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(TextStyle::label(QStringLiteral("Connect LinkedIn Account"), 18, QFont::DemiBold, wizardTone(1.0), card));
    titles->addWidget(TextStyle::label(QStringLiteral("Required for inbox access"), 13, QFont::Medium, wizardTone(0.6), card));
    header->addLayout(titles);
    header->addStretch(1);
    cardLayout->addLayout(header);
    auto *instructions = new QVBoxLayout;
    instructions->setSpacing(16);
    instructions->addWidget(wizardInstructionStep(QStringLiteral("1"), QStringLiteral("Click the button below"), card));
    instructions->addWidget(wizardInstructionStep(QStringLiteral("2"), QStringLiteral("Sign in to your LinkedIn account in the browser"), card));
    instructions->addWidget(wizardInstructionStep(QStringLiteral("3"), QStringLiteral("Close the browser window when done"), card));
    instructions->addWidget(wizardInstructionStep(QStringLiteral("4"), QStringLiteral("Click 'Continue' to proceed"), card));
    cardLayout->addLayout(instructions);
    // Kept in a member so that a login change can restyle the button while this page is open. It
    // is valid only until the next showStep().
    m_signIn = new QPushButton(Icons::named(QStringLiteral("link.circle.fill"), Qt::white), QStringLiteral("Sign in to LinkedIn"), card);
    m_signIn->setObjectName(QStringLiteral("wizardSignInButton"));
    m_signIn->setFont(TextStyle::font(15, QFont::DemiBold));
    m_signIn->setIconSize({16, 16});
    m_signIn->setCursor(Qt::PointingHandCursor);
    connect(m_signIn, &QPushButton::clicked, m_viewModel, [this] { m_viewModel->openLinkedInLogin(); });
    cardLayout->addWidget(m_signIn);
    // Login changes that came before this page was built are picked up here, as the signal updates
    // only a button that exists.
    showSignInButton();
    layout->addWidget(card);
    layout->addStretch(1);
    return step;
}

void LinkedInInboxOnboardingView::showSignInButton()
{
    // The login state can change on any step, while the button exists on the account step alone.
    if (!m_signIn)
        return;
    // Being connected swaps the gradient for grey; the text and the click handler stay as they
    // are.
    const bool connected = m_viewModel->isLinkedInConnected();
    m_signIn->setStyleSheet(connected ? QStringLiteral("QPushButton { color: white; border: none; border-radius: 10px; padding: 14px; background: #D1D5DB; }")
                                      : QStringLiteral("QPushButton { color: white; border: none; border-radius: 10px; padding: 14px;"
                                                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #E4865E, stop:1 #D97550); }"));
}

QWidget *LinkedInInboxOnboardingView::inboxDepthStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("wizardInboxDepthStep"));
    QVBoxLayout *layout = wizardColumn(step, 24);
    layout->addStretch(1);
    auto *header = new QVBoxLayout;
    header->setSpacing(12);
    addWizardStepHeader(header, QStringLiteral("Inbox History Analysis"),
                  QStringLiteral("Choose how many days back our AI should analyze your LinkedIn message history to understand your communication patterns "
                                 "and generate personalized responses."),
                  step);
    layout->addLayout(header);
    auto *group = new QVBoxLayout;
    group->setSpacing(12);
    group->addWidget(TextStyle::label(QStringLiteral("Days to Analyze"), 14, QFont::Medium, Palette::steelGray(), step));
    // The value is set in the constructor, before textChanged is connected, so filling the field
    // does not write back to the model.
    auto *days = new QLineEdit(m_viewModel->inboxProcessingDays(), step);
    days->setObjectName(QStringLiteral("wizardDaysField"));
    // The 7 is only a hint shown in an empty field; the model then receives an empty text, not 7.
    days->setPlaceholderText(QStringLiteral("7"));
    days->setFont(TextStyle::font(16, QFont::DemiBold));
    days->setFixedWidth(120);
    days->setStyleSheet(QStringLiteral("QLineEdit { color: #111827; background: #F4F4F4; border: 1px solid rgba(228,134,94,0.3); border-radius: 10px; padding: 12px 16px; }"));
    // Each keystroke goes to the model as plain text, and its change signal makes the footer ask
    // canProceed again.
    connect(days, &QLineEdit::textChanged, m_viewModel, &LinkedInInboxOnboardingViewModel::setInboxProcessingDays);
    connect(days, &QLineEdit::returnPressed, days, [days] { days->clearFocus(); });
    group->addWidget(days);
    group->addWidget(wizardText(QStringLiteral("Recommended: 7 days for optimal balance of context and speed"), 12, QFont::Normal, 0.6, step));
    layout->addLayout(group);
    layout->addStretch(1);
    return step;
}

QWidget *LinkedInInboxOnboardingView::messageSequenceStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("wizardSequenceStep"));
    QVBoxLayout *layout = wizardColumn(step, 12);
    layout->addWidget(wizardText(QStringLiteral("Outreach Message Sequence"), 18, QFont::DemiBold, 1.0, step));
    layout->addWidget(wizardText(QStringLiteral("Configure your message templates for different types of LinkedIn outreach. These will be used by the AI to "
                                                "generate personalized messages."),
                                 14, QFont::Normal, 0.8, step));
    // The column asks this function for a row by the step's id. The position is ignored, since
    // makeSequenceRow() looks the step up in the model's list.
    m_sequence = new KeyedCardColumn(20, [this](const QUuid &id, qsizetype) { return makeSequenceRow(id); }, step);
    m_sequence->setObjectName(QStringLiteral("wizardSequence"));
    layout->addWidget(m_sequence);
    auto *add = new QPushButton(Icons::named(QStringLiteral("plus.circle.fill"), Palette::accentOrange()), QStringLiteral("Add Message to Sequence"), step);
    add->setObjectName(QStringLiteral("wizardAddSequenceStep"));
    add->setFont(TextStyle::font(13, QFont::Medium));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { color: #E4865E; padding: 10px 14px; background: rgba(244,244,244,0.6);"
                                      " border: 1px solid rgba(228,134,94,0.3); border-radius: 8px; }"));
    // The button only tells the model. The new row appears when the model reports the changed list
    // and showSequence() runs.
    connect(add, &QPushButton::clicked, m_viewModel, &LinkedInInboxOnboardingViewModel::addSequenceStep);
    layout->addSpacing(8);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Called once m_sequence is set, because the rows it creates take that column as their parent.
    showSequence();
    return step;
}

// The id must be in the model's list when this is called: the lookup gives a negative index for an
// unknown id, which at() does not accept.
QWidget *LinkedInInboxOnboardingView::makeSequenceRow(const QUuid &id)
{
    const QList<OutreachSequenceItem> &items = m_viewModel->outreachSequenceItems();
    auto *row = new SequenceStepRow(items.at(ListMoves::indexOfId(items, id)), SequenceStepRow::Spacing{0, 15, 20}, m_sequence);
    connect(row, &SequenceStepRow::stepEdited, m_viewModel, [this](const OutreachSequenceItem &step) {
        QList<OutreachSequenceItem> changed = m_viewModel->outreachSequenceItems();
        // The position is looked up at each edit instead of being remembered, because rows can
        // shift. With steps A, B and C, removing B moves C from index 2 to 1, and a remembered 2
        // would be past the end. An edit from a step no longer in the list is dropped.
        const qsizetype index = ListMoves::indexOfId(changed, step.id);
        if (index < 0)
            return;
        changed[index] = step;
        // The model takes the whole list, so the edit is made on a copy and handed back in one
        // piece.
        m_viewModel->setOutreachSequenceItems(changed);
    });
    connect(row, &SequenceStepRow::deleteRequested, m_viewModel, &LinkedInInboxOnboardingViewModel::removeSequenceStep);
    return row;
}

void LinkedInInboxOnboardingView::showSequence()
{
    // The sequence can change while another step is open, when there is no column to update. The
    // next visit to the sequence page reads the list afresh.
    if (m_sequence)
        SequenceStepRow::showSteps(m_sequence, m_viewModel->outreachSequenceItems());
}

QWidget *LinkedInInboxOnboardingView::additionalContactsStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("wizardContextStep"));
    QVBoxLayout *layout = wizardColumn(step, 12);
    layout->addStretch(1);
    addWizardStepHeader(layout, QStringLiteral("Additional Context for AI Drafts"),
                  QStringLiteral("Help our AI understand your unique communication style and business context to generate more personalized and accurate "
                                 "message responses."),
                  step);
    auto *groups = new QVBoxLayout;
    groups->setSpacing(16);
    auto *contextGroup = new QVBoxLayout;
    contextGroup->setSpacing(8);
    contextGroup->addWidget(TextStyle::label(QStringLiteral("Your Communication Context"), 14, QFont::Medium, Palette::steelGray(), step));
    auto *editor = new QPlainTextEdit(m_viewModel->additionalContactsContext(), step);
    editor->setObjectName(QStringLiteral("wizardContextEditor"));
    editor->setFont(TextStyle::font(13));
    editor->setMinimumHeight(100);
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #111827; background: #F4F4F4; border: 1px solid rgba(228,134,94,0.3); border-radius: 8px; }"));
    // The signal carries no text, so the handler reads the full content on each change. The editor
    // was filled before this connection was made, so its starting text is not written back.
    connect(editor, &QPlainTextEdit::textChanged, m_viewModel, [this, editor] { m_viewModel->setAdditionalContactsContext(editor->toPlainText()); });
    contextGroup->addWidget(editor);
    groups->addLayout(contextGroup);
    auto *examples = new QVBoxLayout;
    examples->setSpacing(8);
    examples->addWidget(TextStyle::label(QStringLiteral("💡 Examples of helpful context:"), 12, QFont::Medium, Palette::accentOrange(), step));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    for (const QString &line : {QStringLiteral("• Your pitch deck link and your calendar link"), QStringLiteral("• Communication tone preferences (formal/casual)"),
                                QStringLiteral("• Specific greetings or phrases you commonly use"), QStringLiteral("• Your preferred communication style and vocabulary"),
                                QStringLiteral("• Personal touches that make your messages authentic")})
        lines->addWidget(wizardText(line, 12, QFont::Normal, 0.6, step));
    examples->addLayout(lines);
    groups->addLayout(examples);
    layout->addLayout(groups);
    layout->addStretch(1);
    return step;
}

QWidget *LinkedInInboxOnboardingView::knowledgeBaseStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("wizardKnowledgeStep"));
    QVBoxLayout *layout = wizardColumn(step, 12);
    layout->addStretch(1);
    addWizardStepHeader(layout, QStringLiteral("Inbox Knowledge Base"),
                  QStringLiteral("Create a smart knowledge base of frequently asked questions and your preferred responses. This helps the AI generate "
                                 "consistent, accurate answers that reflect your expertise and communication style."),
                  step);
    auto *group = new QVBoxLayout;
    group->setSpacing(8);
    group->addWidget(TextStyle::label(QStringLiteral("Your Q&A Knowledge Base"), 14, QFont::Medium, Palette::steelGray(), step));
    // The builder gets the pairs once, at construction. Edits then flow only from it to the model,
    // and a change in the other direction needs the page to be rebuilt.
    auto *builder = new QABlockBuilderView(QStringLiteral("Q&A Pairs"), m_viewModel->knowledgeBaseItems(), step);
    connect(builder, &QABlockBuilderView::blocksEdited, m_viewModel, &LinkedInInboxOnboardingViewModel::setKnowledgeBaseItems);
    group->addWidget(builder);
    layout->addLayout(group);
    layout->addStretch(1);
    return step;
}

QWidget *LinkedInInboxOnboardingView::completionStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("wizardCompletionStep"));
    // This page has no vertical padding and a stretch only at its end, so its content sits at the
    // top instead of being centred. It is shown before the setup is completed: the model's
    // completeOnboarding() runs when "Start Processing" is pressed here.
    QVBoxLayout *layout = wizardColumn(step, 20, 0);
    auto *check = new QLabel(step);
    check->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), {40, 40}, Palette::systemGreen(), devicePixelRatioF()));
    layout->addWidget(check, 0, Qt::AlignLeft);
    layout->addWidget(wizardText(QStringLiteral("Setup Complete!"), 18, QFont::Bold, 1.0, step));
    layout->addWidget(wizardText(QStringLiteral("Your LinkedIn inbox is now configured for AI-powered message management."), 14, QFont::Normal, 0.8, step));
    layout->addStretch(1);
    return step;
}

void LinkedInInboxOnboardingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-point inset centres the 1 point outline within the edge pixels: at 800 by 600 the
    // path runs from 0.5 to 799.5 and the stroke covers 0 to 1. Without it, half of the line would
    // fall outside the widget and be cut off.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(card, Palette::pureWhite());
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    wash.setColorAt(0, Palette::withOpacity(Palette::accentOrange(), 0.03));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, Palette::withOpacity(Palette::accentOrangeDark(), 0.02));
    // The order matters: the nearly transparent wash needs the white below it, and the outline
    // comes last so that neither fill covers its inner half. The corners outside the rounded path
    // are left unpainted.
    painter.fillPath(card, wash);
    painter.setPen(QPen(Palette::withOpacity(Palette::coolGray(), 0.3), 1));
    painter.drawPath(card);
}
