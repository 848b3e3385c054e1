#include "app/LoginTextField.h"

#include "models/Palette.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal loginTextFieldCornerRadius = 12;

QColor restingOutline()
{
    return Palette::withOpacity(Palette::coolGray(), 0.5);
}

} // namespace

LoginTextField::LoginTextField(const QString &placeholder, bool secure, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_outline(restingOutline())
    , m_outlineAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = m_edit->font();
    font.setPixelSize(14);
    m_edit->setFont(font);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Palette::inkBlack());
    palette.setColor(QPalette::PlaceholderText, Palette::withOpacity(Palette::steelGray(), 0.7));
    m_edit->setPalette(palette);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(m_edit);
    // A long notice above it in a short window never squeezes the field below its text's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_outlineAnimation->setDuration(200);
    m_outlineAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_outlineAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_outline = value.value<QColor>();
        update();
    });
}

void LoginTextField::enterEvent(QEnterEvent *)
{
    setHovered(true);
}

void LoginTextField::leaveEvent(QEvent *)
{
    setHovered(false);
}

void LoginTextField::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_outlineAnimation->stop();
    m_outlineAnimation->setStartValue(m_outline);
    m_outlineAnimation->setEndValue(hovered ? Palette::accentOrange() : restingOutline());
    m_outlineAnimation->start();
    Q_EMIT isHoveredChanged(hovered);
}

void LoginTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Palette::lightGray());
    painter.setPen(QPen(m_outline, 1));
    painter.drawRoundedRect(shape, loginTextFieldCornerRadius, loginTextFieldCornerRadius);
}
