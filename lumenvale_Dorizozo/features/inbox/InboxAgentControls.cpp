/*
 * Lets the founder pick an agent, start or stop it, and read its progress. The selected type and
 * the view model's state are the only inputs: a tab click changes the first, signals report
 * changes in the second, and both end in one refresh that rewrites every state-dependent text,
 * icon and style. The panel's background is not part of that refresh; this widget paints it behind
 * its children from the selected type, so a change of tab also needs a repaint.
 */
#include "features/inbox/InboxAgentControls.h"

#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/Palette.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"
#include "ui/DoubleClickShield.h"
#include "ui/Icons.h"
#include "ui/LoadingIndicators.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int panelHeight = 100;

QString tabTooltip(InboxAgentType type)
{
    return type == InboxAgentType::Draft ? QStringLiteral("Pull the latest messages from your LinkedIn and prepare draft responses")
                                         : QStringLiteral("Send approved draft messages");
}

// The selected mode's panel and tab fill, top-left to bottom-right.
QLinearGradient modeGradient(InboxAgentType type, const QRectF &area)
{
    // The gradient runs between the corners of the area passed in, so it follows the panel when
    // the widget is resized.
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, type == InboxAgentType::Draft ? Palette::silverGray() : Palette::withOpacity(Palette::accentOrange(), 0.3));
    gradient.setColorAt(1, Palette::lightGray());
    return gradient;
}

// What the running agent is doing; the scripts drive no browser of the founder's, so nothing
// here asks the founder to keep one open.
QString warningText(InboxAgentType type)
{
    return type == InboxAgentType::Send
               ? QStringLiteral("The inbox agent is sending your draft messages on LinkedIn. You can keep working in other screens meanwhile.")
               : QStringLiteral("The inbox agent is pulling your latest messages from LinkedIn. You can keep working in other screens meanwhile.");
}

} // namespace

// Members are initialised in the order the class declares them, and the panel has to come before
// the button and the warning, which take it as their parent. The tabs are built earlier still,
// which works because building one uses only its type and this widget. The view model is kept as a
// plain pointer and must outlive the controls.
InboxAgentControls::InboxAgentControls(LinkedInInboxViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_draftTab(buildTab(InboxAgentType::Draft))
    , m_sendTab(buildTab(InboxAgentType::Send))
    , m_panel(new QWidget(this))
    , m_runButton(new QPushButton(m_panel))
    , m_warning(TextStyle::label(QString(), 12, QFont::Normal, Palette::steelGray(), m_panel))
    , m_status(TextStyle::label(QString(), 12, QFont::Normal, Palette::steelGray(), this))
{
    setObjectName(QStringLiteral("inboxAgentControls"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 8);
    layout->setSpacing(0);
    auto *tabs = new QHBoxLayout;
    // The 17 pixel indent starts the first tab just past the panel's 16 pixel corner radius, and
    // the zero spacing in the outer layout lets the tabs sit directly on the panel's top edge.
    tabs->setContentsMargins(17, 0, 0, 0);
    tabs->setSpacing(0);
    tabs->addWidget(m_draftTab);
    tabs->addWidget(m_sendTab);
    tabs->addStretch(1);
    layout->addLayout(tabs);

    m_panel->setObjectName(QStringLiteral("agentPanel"));
    m_panel->setFixedHeight(panelHeight);
    auto *panel = new QHBoxLayout(m_panel);
    panel->setContentsMargins(20, 0, 20, 0);
    m_runButton->setObjectName(QStringLiteral("agentRunButton"));
    m_runButton->setFont(TextStyle::font(14, QFont::Medium));
    // The style sheet's 18 pixel radius is half of this height, which gives the button fully round
    // ends; change the two together.
    m_runButton->setFixedHeight(36);
    m_runButton->setIconSize({24, 24});
    m_runButton->setCursor(Qt::PointingHandCursor);
    m_runButton->setStyleSheet(QStringLiteral("QPushButton { color: #111827; border: none; border-radius: 18px; padding: 4px 16px;"
                                              " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #E4865E, stop:1 #D97550); }"
                                              "QPushButton:disabled { color: rgba(17,24,39,0.5); }"));
    // The agent's start turns into its Stop under the pointer: a double click starts and no more.
    DoubleClickShield::guard(m_runButton);
    connect(m_runButton, &QPushButton::clicked, this, &InboxAgentControls::pressRunButton);
    // Across the panel behind the button and its warning: over the Stop button itself the band
    // would wash its label out and make it look disabled.
    m_shimmer = new ShimmerBand(m_panel, 16);
    m_shimmer->setObjectName(QStringLiteral("agentRunShimmer"));
    m_shimmer->lower();
    m_warning->setObjectName(QStringLiteral("browserWarning"));
    m_warning->setWordWrap(true);
    m_warning->setContentsMargins(16, 0, 0, 0);
    panel->addWidget(m_runButton);
    panel->addWidget(m_warning, 1);
    panel->addStretch(0);
    layout->addWidget(m_panel);

    m_status->setObjectName(QStringLiteral("inboxStatusLine"));
    m_status->setContentsMargins(20, 6, 20, 0);
    layout->addWidget(m_status);

    // One slot can serve all three signals because the refresh reads the whole state afresh and
    // does not depend on which signal came.
    connect(m_viewModel, &LinkedInInboxViewModel::isLoadingChanged, this, &InboxAgentControls::refresh);
    connect(m_viewModel, &LinkedInInboxViewModel::statusMessageChanged, this, &InboxAgentControls::refresh);
    connect(&SessionServices::currentSession(), &AuthService::currentUserChanged, this, &InboxAgentControls::refresh);
    // The labels were created empty and the button without text, so this first call gives them
    // their content before any signal arrives.
    refresh();
}

QPushButton *InboxAgentControls::buildTab(InboxAgentType type)
{
    auto *tab = new QPushButton(inboxAgentName(type), this);
    tab->setObjectName(type == InboxAgentType::Draft ? QStringLiteral("draftAgentTab") : QStringLiteral("sendAgentTab"));
    tab->setFont(TextStyle::font(13, QFont::Medium));
    tab->setFixedHeight(30);
    tab->setToolTip(tabTooltip(type));
    tab->setCursor(Qt::PointingHandCursor);
    // The type is captured by value, so each tab keeps its own choice; the click only selects and
    // leaves a running agent alone.
    connect(tab, &QPushButton::clicked, this, [this, type] { selectAgentType(type); });
    return tab;
}

void InboxAgentControls::selectAgentType(InboxAgentType type)
{
    m_selected = type;
    refresh();
    // The refresh restyles the child widgets, but the panel's gradient and shadow come from this
    // widget's own paint event, which has to be requested separately.
    update();
}

void InboxAgentControls::pressRunButton()
{
    // This method is public and can be called without a click, so the disabled state, set while
    // nobody is signed in, is checked here as well.
    if (!m_runButton->isEnabled())
        return;
    // Busy is tested before the selected type is looked at, so a press during a run stops it
    // whichever tab is showing and never starts a second one.
    if (m_viewModel->isLoading()) {
        m_viewModel->stopAgent();
        return;
    }
    // Only the draft agent gets a value for this argument, true; the send agent passes none.
    const std::optional<bool> collect = m_selected == InboxAgentType::Draft ? std::optional<bool>(true) : std::nullopt;
    // The run reports through the view model's state; the task is not awaited.
    m_viewModel->runAgent(m_selected, collect);
}

void InboxAgentControls::refresh()
{
    for (QPushButton *tab : {m_draftTab, m_sendTab}) {
        // Comparing two yes-or-no answers covers both tabs in one line. With Send selected, the
        // draft tab gives true against false and is unselected, while the send tab gives false
        // against false and is selected.
        const bool selected = (tab == m_draftTab) == (m_selected == InboxAgentType::Draft);
        const QString fill = !selected ? QStringLiteral("transparent")
                             : m_selected == InboxAgentType::Draft
                                 ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #DADADA, stop:1 #F4F4F4)")
                                 : QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(228,134,94,0.3), stop:1 #F4F4F4)");
        // The tab's fill is written here as a style sheet while the panel's is built in
        // modeGradient, so a new colour has to be entered in both for tab and panel to match.
        tab->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-top-left-radius: 8px;"
                                          " border-top-right-radius: 8px; padding: 8px 16px; }")
                               .arg(selected ? QStringLiteral("#111827") : QStringLiteral("#6B7280"), fill));
    }
    const bool busy = m_viewModel->isLoading();
    m_runButton->setText(busy ? QStringLiteral("Stop Processing") : inboxAgentName(m_selected));
    m_runButton->setIcon(busy ? Icons::named(QStringLiteral("stop.circle.fill"), Palette::inkBlack()) : Icons::named(QStringLiteral("Agent_icon"), Palette::inkBlack()));
    m_runButton->setToolTip(busy ? QStringLiteral("Stop the current process") : QStringLiteral("Start ") + inboxAgentName(m_selected).toLower());
    // Whether the button is enabled depends on the signed-in user and not on the busy state, since
    // during a run the same button has to stay pressable as Stop.
    m_runButton->setEnabled(SessionServices::currentSession().currentUser().has_value());
    m_warning->setText(warningText(m_selected));
    m_warning->setVisible(busy);
    m_shimmer->setVisible(busy);
    m_status->setText(m_viewModel->statusMessage());
}

void InboxAgentControls::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the one pixel outline on pixel centres, so it stays sharp and
    // inside the panel's bounds.
    const QRectF panel = QRectF(m_panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(panel, 16, 16);
    const QColor shadow = Palette::withOpacity(m_selected == InboxAgentType::Send ? Palette::accentOrange() : Palette::steelGray(), 0.1);
    // The soft shadow is six copies of the shape, moved down by 1.5 to 9 pixels while the opacity
    // passed falls from 0.6 to 0.1. They go first so that the panel's fill covers all but their
    // lower edges.
    for (int step = 1; step <= 6; ++step)
        painter.fillPath(shape.translated(0, step * 1.5), Palette::withOpacity(shadow, 0.6 / step));
    painter.fillPath(shape, modeGradient(m_selected, panel));
    painter.setPen(QPen(Palette::coolGray(), 1));
    painter.drawPath(shape);
}
