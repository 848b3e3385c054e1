#include "ui/FloatingPanel.h"

#include "platform/ConsoleOutput.h"
#include "platform/DelayScale.h"
#include "platform/X11WindowHints.h"
#include "ui/OverlayCard.h"
#include "ui/WindowTranslucency.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QList<FloatingPanel *> &allFloatingPanels()
{
    static QList<FloatingPanel *> panels;
    return panels;
}

} // namespace

FloatingPanel::FloatingPanel(const QSize &fixedSize, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(fixedSize);
    allFloatingPanels().append(this);
}

FloatingPanel::~FloatingPanel()
{
    allFloatingPanels().removeAll(this);
}

QList<FloatingPanel *> FloatingPanel::visiblePanels()
{
    QList<FloatingPanel *> visible;
    for (FloatingPanel *panel : allFloatingPanels()) {
        if (panel->isVisible())
            visible.append(panel);
    }
    return visible;
}

QRegion FloatingPanel::screenAreaOfVisiblePanels()
{
    QRegion area;
    for (FloatingPanel *panel : visiblePanels()) {
        const QRegion cards = panel->cardsRegion();
        area += (cards.isEmpty() ? QRegion(panel->rect()) : cards).translated(panel->mapToGlobal(QPoint(0, 0)));
    }
    return area;
}

void FloatingPanel::present(bool activate)
{
    const bool wasHidden = m_intentionallyHidden;
    m_intentionallyHidden = false;
    if (!m_placed) {
        m_placed = true;
        placeForFirstShow();
    }
    bringToFront(activate);
    if (wasHidden)
        Q_EMIT visibilityChanged(true);
}

void FloatingPanel::bringToFront(bool activate)
{
    if (!isVisible()) {
        // The window manager reads the desktop when the window is mapped.
        X11WindowHints::showOnAllDesktops(this);
        QWidget::setVisible(true);
    }
    raise();
    if (activate) {
        activateWindow();
        requestFocusSoon();
    }
}

void FloatingPanel::withdraw()
{
    const bool wasShown = !m_intentionallyHidden;
    m_intentionallyHidden = true;
    QWidget::setVisible(false);
    if (wasShown)
        Q_EMIT visibilityChanged(false);
}

void FloatingPanel::defendVisibility(std::chrono::milliseconds interval)
{
    m_defendsVisibility = true;
    if (!m_guard) {
        m_guard = new QTimer(this);
        connect(m_guard, &QTimer::timeout, this, &FloatingPanel::checkVisibility);
    }
    m_guard->start(DelayScale::scaled(interval));
}

void FloatingPanel::checkVisibility()
{
    if (isVisible() && !isMinimized())
        return;
    if (m_intentionallyHidden)
        return;
    ConsoleOutput::printLine(QStringLiteral("⚠️ Visibility guard: window not visible, forcing show()"));
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    present(false);
}

void FloatingPanel::setVisible(bool visible)
{
    if (!visible && m_defendsVisibility && !m_intentionallyHidden) {
        ConsoleOutput::printLine(QStringLiteral("🚫 setIsVisible(false) BLOCKED. Forcing true."));
        QWidget::setVisible(true);
        return;
    }
    QWidget::setVisible(visible);
}

void FloatingPanel::closeEvent(QCloseEvent *event)
{
    // Panels live for the whole process: closing one would destroy its state.
    event->ignore();
    if (m_defendsVisibility)
        ConsoleOutput::printLine(QStringLiteral("🚫 close BLOCKED."));
    else
        withdraw();
}

void FloatingPanel::setContent(QWidget *content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void FloatingPanel::mousePressEvent(QMouseEvent *event)
{
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void FloatingPanel::addCard(OverlayCard *card)
{
    m_cards.append(card);
    card->installEventFilter(this);
    updateMask();
}

bool FloatingPanel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        updateMask();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingPanel::updateMask()
{
    // With a compositor the clear parts are truly clear and let clicks through on their own;
    // without one they would show black and swallow clicks.
    const bool blended = WindowTranslucency::available();
    for (OverlayCard *card : std::as_const(m_cards)) {
        if (card)
            card->setPlainEdges(!blended);
    }
    if (blended) {
        clearMask();
        return;
    }
    const QRegion region = cardsRegion();
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

QRegion FloatingPanel::cardsRegion() const
{
    QRegion region;
    for (const OverlayCard *card : std::as_const(m_cards)) {
        if (card && card->isVisibleTo(this)) {
            const QRect rect(card->mapTo(this, QPoint(0, 0)), card->size());
            region += card->hasPlainEdges() ? QRegion(rect) : WindowTranslucency::roundedRegion(rect, card->radius());
        }
    }
    return region;
}

void FloatingPanel::requestFocusSoon()
{
    // The window manager hands over the keyboard only once the activation is processed.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        activateWindow();
        if (QWidget *target = focusWidget() ? focusWidget() : nextInFocusChain(); target && target != this)
            target->setFocus(Qt::ActiveWindowFocusReason);
    });
}
