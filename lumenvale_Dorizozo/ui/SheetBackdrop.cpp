#include "ui/SheetBackdrop.h"

#include "models/Palette.h"

#include <QMouseEvent>
#include <QPainter>

SheetBackdrop::SheetBackdrop(QWidget *card, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
{
    setObjectName(QStringLiteral("sheetBackdrop"));
    m_card->setParent(this);
}

QRect SheetBackdrop::cardGeometry(const QSize &backdrop) const
{
    const QSize room = backdrop - QSize(2 * margin, 2 * margin);
    const QSize size = m_card->sizeHint().boundedTo(room).expandedTo(m_card->minimumSizeHint()).expandedTo(m_card->minimumSize());
    return QRect(QPoint((backdrop.width() - size.width()) / 2, (backdrop.height() - size.height()) / 2), size);
}

void SheetBackdrop::placeCard()
{
    m_card->setGeometry(cardGeometry(size()));
}

void SheetBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    // Without a shadow the card's edge would vanish against a light window.
    painter.setPen(Palette::silverGray());
    painter.drawRect(m_card->geometry().adjusted(-1, -1, 0, 0));
}

void SheetBackdrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void SheetBackdrop::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

bool SheetBackdrop::event(QEvent *event)
{
    // The card asks for another size when its content changes.
    if (event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::event(event);
}
