/*
 * Slides a banner in from above its host's top edge, paints it and slides it out again. One
 * animation value drives the movement: setReveal() turns it into a position and an opacity,
 * place() moves the card and its separate shadow widget together, and both repaint. Subclasses
 * choose the look, which paintEvent() asks for afresh each time, and what a click does. leave() is
 * final: the animation runs back to zero and the card deletes itself when it ends.
 */
#include "app/BannerCard.h"

#include "app/FlagBinding.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/Icons.h"
#include "ui/SystemColors.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal bannerCardCornerRadius = 12;
constexpr int horizontalInset = 18;
constexpr int bannerCardVerticalInset = 12;
constexpr int iconSize = 20;
constexpr int spacing = 12;
constexpr int revealMs = 500;

} // namespace

// Paints the card's shadow beneath it without taking any clicks, so only the card does.
class BannerShadowLayer : public QWidget
{
public:
    // A sibling of the card rather than its child, because the shadow reaches past the card's
    // edges and a child would be clipped to them.
    explicit BannerShadowLayer(BannerCard *card)
        : QWidget(card->parentWidget())
        , m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_card)
            return;
        QPainter painter(this);
        painter.setOpacity(m_card->m_revealed);
        const qreal reach = m_card->m_shadow.reach();
        m_card->m_shadow.paint(painter, QRectF(reach, reach, m_card->width(), m_card->height()));
    }

private:
    QPointer<BannerCard> m_card;
};

BannerCard::BannerCard(FlagBinding *isVisible, QWidget *parent)
    : QWidget(parent)
    , m_isVisible(isVisible)
    , m_shadow(QColor(0, 0, 0, 51), 10, QPointF(0, 5), bannerCardCornerRadius)
    , m_reveal(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyle::font(14, QFont::Medium));
    m_shadowLayer = new BannerShadowLayer(this);
    m_reveal->setDuration(DelayScale::scaledMs(revealMs));
    m_reveal->setEasingCurve(QEasingCurve::OutBack);
    connect(m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setReveal(value.toReal()); });
    // parent must not be null: the filter reports its resizes, and place() reads its width.
    parent->installEventFilter(this);
    m_reveal->setStartValue(0.0);
    m_reveal->setEndValue(1.0);
}

void BannerCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A card hidden and shown again restarts its slide-in, except while a slide is still running
    // or the card is leaving.
    if (m_reveal->state() == QAbstractAnimation::Running || m_leaving)
        return;
    resize(sizeHint());
    setReveal(0);
    m_shadowLayer->show();
    // Raised in this order, the shadow lies above the host's other children and the card above the
    // shadow.
    m_shadowLayer->raise();
    raise();
    m_reveal->start();
}

BannerCard::~BannerCard()
{
    // The host owns the shadow as the card's sibling, so it would outlive the card; the guarded
    // pointer is null if the host deleted it first, and deleting null does nothing.
    delete m_shadowLayer;
}

QString BannerCard::textFor(Look look)
{
    return look == Look::UpdateAvailable ? QStringLiteral("Update Available — Click to Install") : QStringLiteral("You're up to date!");
}

QSize BannerCard::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(textFor(currentLook()));
    // With a text 150 wide this is 36 + 20 + 12 + 150 = 218; paintEvent() starts the text at 50,
    // which leaves the same 18 at the right.
    return {2 * horizontalInset + iconSize + spacing + textWidth, 2 * bannerCardVerticalInset + std::max(iconSize, metrics.height())};
}

void BannerCard::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_reveal->stop();
    m_reveal->setEasingCurve(QEasingCurve::InOutQuad);
    // Starting from the current value lets a card told to leave halfway through its slide-in turn
    // back without a jump.
    m_reveal->setStartValue(m_revealed);
    m_reveal->setEndValue(0.0);
    // Connected only here, so the end of the slide-in does not delete the card.
    connect(m_reveal, &QVariantAnimation::finished, this, &QObject::deleteLater);
    m_reveal->start();
}

void BannerCard::setReveal(qreal reveal)
{
    // OutBack passes 1.0 before it settles: the position follows it for the bounce, while the
    // opacity is clamped to its valid range.
    m_travel = reveal;
    m_revealed = std::clamp(reveal, 0.0, 1.0);
    place();
    update();
    if (m_shadowLayer)
        m_shadowLayer->update();
}

void BannerCard::place()
{
    const QWidget *host = parentWidget();
    const int x = (host->width() - width()) / 2;
    // Slides down from just above the top edge; the spring may overshoot a little.
    const int hiddenY = -height() - int(m_shadow.reach());
    // With hiddenY at -60, a travel of 0 gives -60, 1 gives 16, and an overshoot of 1.1 gives -60
    // + 83 = 23.
    const int y = hiddenY + int((topPadding - hiddenY) * m_travel);
    move(x, y);
    const int reach = int(std::ceil(m_shadow.reach()));
    if (m_shadowLayer)
        m_shadowLayer->setGeometry(x - reach, y - reach, width() + 2 * reach, height() + 2 * reach);
}

bool BannerCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void BannerCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_leaving)
        activate();
}

void BannerCard::paintEvent(QPaintEvent *)
{
    const Look look = currentLook();
    const bool update = look == Look::UpdateAvailable;
    if (size() != sizeHint()) {
        // The look follows the update service, and with it the text's width.
        resize(sizeHint());
        // A new width needs a new x to stay centred.
        place();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_revealed);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // A frosted neutral surface stands in for the translucent material, so the white text
    // stays readable over a white window.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(110, 110, 118, 170));
    painter.drawRoundedRect(shape, bannerCardCornerRadius, bannerCardCornerRadius);
    QLinearGradient tint(shape.topLeft(), shape.bottomRight());
    tint.setColorAt(0, update ? Palette::withOpacity(Palette::accentOrange(), 0.3) : SystemColors::green(0.3));
    tint.setColorAt(1, update ? Palette::withOpacity(Palette::accentOrange(), 0.15) : SystemColors::green(0.15));
    painter.setBrush(tint);
    painter.drawRoundedRect(shape, bannerCardCornerRadius, bannerCardCornerRadius);
    QLinearGradient border(shape.topLeft(), shape.bottomRight());
    border.setColorAt(0, QColor(255, 255, 255, 128));
    border.setColorAt(1, QColor(255, 255, 255, 51));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(border), 1));
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), bannerCardCornerRadius, bannerCardCornerRadius);

    const QRect iconRect(horizontalInset, (height() - iconSize) / 2, iconSize, iconSize);
    QImage icon(iconRect.size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    icon.setDevicePixelRatio(devicePixelRatioF());
    icon.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is drawn; SourceIn lays the gradient
        // only where the icon has pixels.
        QPainter iconPainter(&icon);
        Icons::named(update ? QStringLiteral("party.popper.fill") : QStringLiteral("checkmark.circle.fill")).paint(&iconPainter, QRect(QPoint(0, 0), iconRect.size()));
        iconPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient fill(0, 0, iconSize, iconSize);
        fill.setColorAt(0, update ? SystemColors::yellow() : SystemColors::green());
        fill.setColorAt(1, update ? Palette::accentOrange() : SystemColors::green(0.7));
        iconPainter.fillRect(QRect(QPoint(0, 0), iconRect.size()), fill);
    }
    painter.drawImage(iconRect.topLeft(), icon);

    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRect(iconRect.right() + 1 + spacing, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, textFor(look));
}
