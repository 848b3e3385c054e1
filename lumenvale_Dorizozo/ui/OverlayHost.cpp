#include "ui/OverlayHost.h"

#include <QEvent>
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
    hide();
    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

void OverlayHost::setCard(QWidget *card)
{
    if (m_card)
        m_card->deleteLater();
    m_card = card;
    m_layout->addWidget(card, 0, Qt::AlignCenter);
}

void OverlayHost::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    if (presented) {
        if (parentWidget())
            setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus();
    } else {
        hide();
    }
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
    event->accept();
}
