/*
 * Covers a host widget and switches between presented and dismissed, mainly through setPresented,
 * which places, shows or hides the overlay and announces the change. With a fade set up, the flag
 * drops at once while the widget stays visible until the animation ends, so the two differ for
 * that time. An event filter on the host keeps the geometry in step.
 */
#include "ui/OverlayHost.h"

#include "ui/DoubleClickShield.h"
#include "ui/SheetLayer.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

OverlayHost::OverlayHost(QWidget *host, QColor backdrop)
    : QWidget(host)
    , m_backdrop(std::move(backdrop))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(24, 24, 24, 24);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    DoubleClickShield::watchPresses();
    SheetLayer::mark(this);
    hide();
    if (host) {
        // No layout of the host manages the overlay here, so it has to watch for the host's
        // resizes itself.
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

void OverlayHost::setCard(QWidget *card)
{
    // Deferred deletion lets the old card finish a handler of its own that is still running.
    if (m_card)
        m_card->deleteLater();
    m_card = card;
    m_layout->addWidget(card, 0, Qt::AlignCenter);
}

void OverlayHost::setFadeDuration(int milliseconds)
{
    // Effect and animation are built once; later calls change just the duration. Until the first
    // call both pointers stay null, and showing and hiding are immediate.
    if (!m_fade) {
        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(1.0);
        setGraphicsEffect(m_opacity);
        m_fade = new QVariantAnimation(this);
        m_fade->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { m_opacity->setOpacity(value.toDouble()); });
        connect(m_fade, &QVariantAnimation::finished, this, [this] {
            // Fade-ins finish here too, so the flag decides whether to hide.
            if (!m_isPresented)
                hide();
        });
    }
    m_fade->setDuration(milliseconds);
}

void OverlayHost::fadeTo(double opacity)
{
    m_fade->stop();
    // Starting from the current opacity avoids a jump: an overlay closed at 0.6 during its fade-in
    // goes from 0.6 to 0.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

void OverlayHost::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    if (presented) {
        if (parentWidget())
            setGeometry(parentWidget()->rect());
        if (m_fade) {
            m_opacity->setOpacity(0.0);
            fadeTo(1.0);
        }
        // Undoes what an earlier fade-out set; otherwise a reopened overlay would ignore clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        show();
        raise();
        // Key presses, Escape among them, reach keyPressEvent through the focus.
        setFocus();
    } else if (m_fade && isVisible()) {
        // Stays on screen, ignoring clicks, until it has faded out.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        fadeTo(0.0);
    } else {
        hide();
    }
    // The click that closed the overlay takes the rest of its double click with it: nothing
    // behind the overlay gets it.
    if (!presented)
        DoubleClickShield::endDoubleClick();
    Q_EMIT isPresentedChanged(presented);
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backdrop);
}

void OverlayHost::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Clicks on the card's own labels bubble up to here too: only the area around it counts.
    if (m_card && m_card->geometry().contains(event->position().toPoint()))
        return;
    // Sent even when a backdrop click may not close the overlay, so listeners can react to it.
    Q_EMIT backdropClicked();
    if (m_closesOnBackdropClick)
        setPresented(false);
}

void OverlayHost::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_closesOnBackdropClick) {
        setPresented(false);
        return;
    }
    // Other keys, and Escape while closing is off, stop here instead of passing on to the host.
    event->accept();
}

void OverlayHost::closeEvent(QCloseEvent *event)
{
    // Closed from outside (the popup registry closes every tracked popup): keep the flag true to what is shown.
    QWidget::closeEvent(event);
    // The flag is already false if setPresented dismissed the overlay, so the signal is not sent
    // twice.
    if (m_isPresented) {
        m_isPresented = false;
        Q_EMIT isPresentedChanged(false);
    }
}
