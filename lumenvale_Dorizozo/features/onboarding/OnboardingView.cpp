/*
 * Builds the onboarding card and keeps it in step with its model. The Back and Next buttons call
 * the model directly; its changed signal runs refresh, which reads the whole state again and sets
 * the page, the progress and the buttons from it. When the model reports completion, the content
 * is made invisible and dismissRequested goes out, the same signal the close button sends: the
 * view never closes itself but leaves that to whoever listens. Show and hide events are passed on
 * to the model, and the destructor decides how long a model of the view's own lives.
 */
#include "features/onboarding/OnboardingView.h"

#include "features/onboarding/OnboardingDragHandle.h"
#include "features/onboarding/OnboardingProgressBar.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "features/onboarding/OnboardingWelcomePage.h"
#include "features/onboarding/PitchDeckChooser.h"
#include "features/onboarding/TermsPrivacyPage.h"
#include "features/onboarding/VentureQuestionsPage.h"
#include "models/Palette.h"
#include "services/infra/PermissionManager.h"
#include "ui/GridGlowBackground.h"
#include "ui/Icons.h"
#include "ui/ThinScrollBarStyle.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The strip above the navigation row that fades out the content scrolling beneath it.
class FadeStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Clear at the top and solid white at the bottom, where the strip meets the white button
        // row without an edge.
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, Palette::withOpacity(Palette::pureWhite(), 0));
        fade.setColorAt(1, Palette::pureWhite());
        painter.fillRect(rect(), fade);
    }
};

QString navigationButtonStyle(const QColor &fill)
{
    // The disabled fill is the same colour at 40% opacity. It needs the HexArgb form, because a
    // plain name() drops the alpha and would give the full colour.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 8px 16px; font-size: 14px; }"
                          "QPushButton:disabled { background: %3; color: %4; }")
        .arg(fill.name(), Palette::inkBlack().name(), Palette::withOpacity(fill, 0.4).name(QColor::HexArgb), Palette::steelGray().name());
}

} // namespace

// A null model makes the view create its own. That one has no parent, so nothing but the
// destructor here takes care of deleting it, while a model passed in stays the caller's.
OnboardingView::OnboardingView(OnboardingViewModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model ? model : new OnboardingViewModel)
    , m_ownsModel(!model)
    , m_content(new QWidget(this))
    , m_progressBar(new OnboardingProgressBar(m_content))
    , m_scroll(new QScrollArea(m_content))
    , m_pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("onboardingView"));
    PermissionManager::shared();
    // This runs before the model's signals are connected, so a change it causes does not reach
    // refresh; the refresh at the constructor's end picks it up.
    m_model->sheetOpened();
    m_model->setFileChooser(PitchDeckChooser::dialog(this));

    // The background, its drag area and the card's content lie one over the other, in that order.
    auto *layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    // All three share cell (0, 0), so each is stretched over the whole card and the stacking order
    // alone decides which lies on top.
    layers->addWidget(new GridGlowBackground(this), 0, 0);
    layers->addWidget(new OnboardingDragHandle(this), 0, 0);
    layers->addWidget(m_content, 0, 0);
    m_content->raise();

    // refresh uses the step's number as the page index, so the pages have to be added in the order
    // of the Step values; a page put in between shifts the ones after it. The fourth is an empty
    // widget, added after the three real pages.
    m_pages->addWidget(new OnboardingWelcomePage);
    m_pages->addWidget(new VentureQuestionsPage(m_model));
    m_pages->addWidget(new TermsPrivacyPage(m_model));
    m_pages->addWidget(new QWidget);
    m_pages->setStyleSheet(QStringLiteral("QStackedWidget { background: transparent; }"));
    m_scroll->setObjectName(QStringLiteral("onboardingContent"));
    m_scroll->setWidget(m_pages);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A window too small for the whole card scrolls its page.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setStyleSheet(ThinScrollBarStyle::clearScrollAreaStyleSheet());

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    column->addWidget(m_progressBar);
    // The only stretched entry: the page area takes the height the bars leave, and grows or
    // shrinks with the window.
    column->addWidget(m_scroll, 1);
    column->addWidget(buildNavigationBar());

    connect(m_model, &OnboardingViewModel::changed, this, &OnboardingView::refresh);
    connect(m_model, &OnboardingViewModel::completed, this, &OnboardingView::finishCompleted);
    // Sets the first state. It has to follow buildTopBar and buildNavigationBar, which create the
    // buttons it touches.
    refresh();
}

OnboardingView::~OnboardingView()
{
    if (!m_model)
        return;
    // A model in the middle of completing hears that its sheet is gone, whether the view owns it
    // or not; in any other state it is not told.
    if (m_model->isCompleting())
        m_model->sheetClosed();
    if (!m_ownsModel)
        return;
    // The view's own model must outlive the view while completion is still running, so it deletes
    // itself once completionFinished arrives. The model is also the receiver of that connection,
    // so the connection does not end with the view. Otherwise it is deleted right here.
    if (m_model->isCompleting())
        connect(m_model, &OnboardingViewModel::completionFinished, m_model, &QObject::deleteLater);
    else
        delete m_model;
}

QSize OnboardingView::sizeHint() const
{
    return cardSize;
}

QSize OnboardingView::minimumSizeHint() const
{
    return minimumCardSize;
}

QWidget *OnboardingView::buildTopBar()
{
    auto *bar = new QWidget(m_content);
    bar->setFixedHeight(44);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 16, 0);
    // The stretch gives the handle all the width left of the close button, so the bar can be
    // dragged everywhere except on the button and the margins.
    row->addWidget(new OnboardingDragHandle(bar), 1);
    m_closeButton = new QPushButton(bar);
    m_closeButton->setObjectName(QStringLiteral("onboardingCloseButton"));
    m_closeButton->setIcon(Icons::named(QStringLiteral("xmark"), Palette::steelGray()));
    m_closeButton->setIconSize({11, 11});
    m_closeButton->setFixedSize(24, 24);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                     .arg(Palette::lightGray().name(), Palette::silverGray().name()));
    connect(m_closeButton, &QPushButton::clicked, this, &OnboardingView::dismissRequested);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    row->setAlignment(m_closeButton, Qt::AlignTop);
    row->setContentsMargins(0, 16, 16, 0);
    return bar;
}

QWidget *OnboardingView::buildNavigationBar()
{
    m_navigation = new QWidget(m_content);
    auto *column = new QVBoxLayout(m_navigation);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *fade = new FadeStrip(m_navigation);
    fade->setFixedHeight(20);
    column->addWidget(fade);
    auto *rowHost = new QWidget(m_navigation);
    // A plain child widget paints no background of its own; with this the row is filled with the
    // palette's Window colour, set to white below.
    rowHost->setAutoFillBackground(true);
    QPalette white = rowHost->palette();
    white.setColor(QPalette::Window, Palette::pureWhite());
    rowHost->setPalette(white);
    auto *row = new QHBoxLayout(rowHost);
    row->setContentsMargins(24, 0, 24, 24);
    m_backButton = new QPushButton(Icons::named(QStringLiteral("chevron.left"), Palette::inkBlack()), QStringLiteral("Back"), rowHost);
    m_backButton->setObjectName(QStringLiteral("onboardingBackButton"));
    m_backButton->setStyleSheet(navigationButtonStyle(Palette::lightGray()));
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_nextButton = new QPushButton(rowHost);
    m_nextButton->setObjectName(QStringLiteral("onboardingNextButton"));
    m_nextButton->setStyleSheet(navigationButtonStyle(Palette::accentOrange()));
    // Right to left layout puts the icon after the text, so the chevron trails the title; the Back
    // button keeps its icon in front.
    m_nextButton->setLayoutDirection(Qt::RightToLeft);
    m_nextButton->setIcon(Icons::named(QStringLiteral("chevron.right"), Palette::inkBlack()));
    m_nextButton->setCursor(Qt::PointingHandCursor);
    connect(m_backButton, &QPushButton::clicked, m_model, &OnboardingViewModel::back);
    connect(m_nextButton, &QPushButton::clicked, m_model, &OnboardingViewModel::next);
    row->addWidget(m_backButton);
    row->addStretch(1);
    row->addWidget(m_nextButton);
    column->addWidget(rowHost);
    return m_navigation;
}

// Works from the model's state alone and keeps nothing between calls, so it can run after any
// change, even one that altered nothing visible.
void OnboardingView::refresh()
{
    const OnboardingViewModel::Step step = m_model->step();
    const bool completed = step == OnboardingViewModel::Step::Completed;
    m_pages->setCurrentIndex(int(step));
    m_progressBar->setVisible(!completed);
    m_progressBar->setValue(m_model->progressValue());
    // Hides Back and Next together with their row, whatever their own flags below say. The close
    // button sits in the top bar and follows only the model's isCloseVisible.
    m_navigation->setVisible(!completed);
    m_closeButton->setVisible(m_model->isCloseVisible());
    m_backButton->setVisible(m_model->isBackVisible());
    m_nextButton->setVisible(m_model->isNextVisible());
    m_nextButton->setText(m_model->nextTitle());
    m_nextButton->setEnabled(m_model->isNextEnabled());
}

void OnboardingView::finishCompleted()
{
    // Vanishes at once rather than fading with the sheet.
    auto *hidden = new QGraphicsOpacityEffect(m_content);
    // Zero opacity leaves the layout as it is, so the card keeps its size and its background while
    // the content is gone. It is set before the signal so that the content is already invisible
    // when the dismissal starts.
    hidden->setOpacity(0);
    m_content->setGraphicsEffect(hidden);
    Q_EMIT dismissRequested();
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is minimized and
    // restored. They do not count as the card appearing or, in hideEvent, disappearing.
    if (!event->spontaneous())
        m_model->appeared();
}

void OnboardingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The model is checked here because a hide can arrive after it has been destroyed.
    if (!event->spontaneous() && m_model)
        m_model->disappeared();
}
