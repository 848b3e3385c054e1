/*
 * Builds ready-made widgets for popups. Both cards come from one helper that differs just in
 * colours and hands the inner layout back through an out parameter, so callers can fill the stack
 * directly. Labels are capped to the card's inner width and answer height queries for their own
 * limit, so that wrapped text gets enough height.
 */
#include "ui/PopupParts.h"

#include "models/Palette.h"
#include "ui/CardFrame.h"
#include "ui/Icons.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 400;
constexpr int popupPartsCardPadding = 32;
// 400 - 2 * 32 = 336, the upper limit for a wrapped label's width.
constexpr int cardInnerWidth = cardWidth - 2 * popupPartsCardPadding;

// A layout asks for the height at its own width, which can be wider than the label may be.
class WrappedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Asked about 336 while limited to 260, the label answers for 260, where the text may need
    // more lines. Without the cap the layout would reserve too little height and cut the last ones
    // off.
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
};

class IconDisc : public QWidget
{
public:
    IconDisc(QString systemImageName, int diameter, int symbolSize, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(systemImageName))
        , m_symbolSize(symbolSize)
    {
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::accentOrange(), 0.15));
        painter.drawEllipse(QRectF(rect()));
        // Centres the symbol: 24 in a disc of 56 starts at (56 - 24) / 2 = 16 on both axes.
        const QRect symbol((width() - m_symbolSize) / 2, (height() - m_symbolSize) / 2, m_symbolSize, m_symbolSize);
        painter.drawPixmap(symbol, Icons::pixmap(m_name, symbol.size(), Palette::accentOrange(), devicePixelRatioF()));
    }

private:
    QString m_name;
    int m_symbolSize;
};

// The out pointer is written without a check, so it must not be null. The layout it receives
// belongs to the frame and goes away with it.
CardFrame *card(const QColor &fill, const QColor &border, QVBoxLayout **stack)
{
    auto *frame = new CardFrame(nullptr, fill, border, 16);
    frame->setFixedWidth(cardWidth);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(popupPartsCardPadding, popupPartsCardPadding, popupPartsCardPadding, popupPartsCardPadding);
    layout->setSpacing(24);
    layout->setAlignment(Qt::AlignHCenter);
    *stack = layout;
    return frame;
}

} // namespace

namespace PopupParts {

QWidget *iconDisc(const QString &systemImageName, QWidget *parent, int diameter, int symbolSize)
{
    return new IconDisc(systemImageName, diameter, symbolSize, parent);
}

QLabel *wrappedLabel(const QString &text, int pixelSize, int weight, const QColor &color, int maxWidth, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    // The plain int is read on Qt 6's weight scale of 1 to 1000, where DemiBold is 600.
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A fixed width lets the layout ask the wrapped text for its height; the card's inner
    // width is the limit when the text may be wider.
    label->setFixedWidth(std::min(maxWidth, cardInnerWidth));
    QPalette palette = label->palette();
    // QLabel draws plain text in the WindowText role, so this colours the text and leaves the
    // background alone.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

CardFrame *lightCard(QVBoxLayout **stack)
{
    return card(Palette::pureWhite(), Palette::borderPrimary(), stack);
}

CardFrame *darkCard(QVBoxLayout **stack)
{
    return card(darkCardFill(), darkCardBorder(), stack);
}

QColor darkCardFill()
{
    return QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1.0f);
}

QColor darkCardBorder()
{
    return QColor(255, 255, 255, 26);
}

} // namespace PopupParts
