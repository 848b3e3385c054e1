/*
 * Draws a score badge in two ways that share the same ring painting. As a widget, the constructor
 * puts a Ring in a row and, if asked, adds labels built from real child widgets; as a static
 * paint(), ring and labels are drawn straight onto a caller's painter. Both limit the score to
 * 0-100 first and pass the result on, so the painting helpers do not do it again. The label sizes
 * and gaps are written out in both paths, so a change to one needs the same change in the other.
 */
#include "ui/InvestorScoreView.h"

#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/ScoreBands.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace InvestorScoreViewPainting {

QRectF square(QPointF centre, double side)
{
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

void paintHalo(QPainter &painter, QPointF centre, const QColor &band)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(band, 0.2 * 0.4));
    painter.drawEllipse(square(centre, 60));
}

void paintTrackAndArc(QPainter &painter, QPointF centre, const QColor &band, qint64 score)
{
    // The 5 pixel pen straddles this circle, so its ink lies between diameters 45 and 55, inside
    // the 60 pixel halo and clear of the centre disc with its shadow, which ends at 44.
    const QRectF ring = square(centre, 50);
    QPen track(Palette::silverGray(), 5, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    // At 0 the bare track is all that shows.
    const double fraction = InvestorScoreView::arcFraction(score);
    if (fraction <= 0)
        return;
    // The arc starts at the top and runs clockwise; its gradient fades from bottom to top.
    QLinearGradient gradient(ring.bottomLeft(), ring.topLeft());
    gradient.setColorAt(0, band);
    gradient.setColorAt(1, Palette::withOpacity(band, 0.7));
    painter.setPen(QPen(QBrush(gradient), 5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, from three o'clock and counter-clockwise. So
    // 90 * 16 is the top and the minus sign turns the arc clockwise; a score of 75 spans 4320
    // units, or 270 degrees.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(fraction * 360 * 16));
}

void paintDisc(QPainter &painter, QPointF centre, const QColor &band)
{
    painter.setPen(Qt::NoPen);
    // A soft shadow made of four stacked circles, 44 down to 41 across. All four overlap next to
    // the disc and one alone reaches the outer rim, so it fades outwards. The white disc then
    // covers the middle, which is why it must come last.
    for (int blur = 4; blur >= 1; --blur) {
        painter.setBrush(Palette::withOpacity(band, 0.3 / 4));
        painter.drawEllipse(square(centre, 40 + blur));
    }
    painter.setBrush(Palette::pureWhite());
    painter.drawEllipse(square(centre, 40));
}

void paintNumber(QPainter &painter, QPointF centre, qint64 score, const QFont &baseFont)
{
    QFont number = baseFont;
    number.setPixelSize(16);
    number.setBold(true);
    QFont percent = baseFont;
    percent.setPixelSize(8);
    percent.setWeight(QFont::Medium);
    const QFontMetricsF numberMetrics(number);
    const QFontMetricsF percentMetrics(percent);
    // The two lines are pulled 2 pixels together and centred as one block. With heights of 20 and
    // 10 the block is 28 high and starts 14 above the centre.
    const double stack = numberMetrics.height() + percentMetrics.height() - 2;
    const double top = centre.y() - stack / 2;
    const QRectF column(centre.x() - InvestorScoreView::ringWidth / 2.0, top, InvestorScoreView::ringWidth, numberMetrics.height());
    painter.setPen(Palette::inkBlack());
    painter.setFont(number);
    painter.drawText(column, Qt::AlignCenter, QString::number(score));
    painter.setPen(Palette::steelGray());
    painter.setFont(percent);
    // The number's box moved down and resized to the percent sign's height: with heights 20 and 10
    // it starts 18 below the top and ends at 28, the foot of the block.
    painter.drawText(column.translated(0, numberMetrics.height() - 2).adjusted(0, 0, 0, percentMetrics.height() - numberMetrics.height()),
                     Qt::AlignCenter, QStringLiteral("%"));
}

// The five layers of the ring group: halo, track, arc, centre disc and number.
void paintRing(QPainter &painter, QPointF centre, qint64 score, const QFont &baseFont)
{
    // Later layers cover earlier ones, so the order must stay: the disc goes over the halo, and
    // the number over the disc.
    const QColor band = InvestorScoreView::scoreColor(score);
    paintHalo(painter, centre, band);
    paintTrackAndArc(painter, centre, band, score);
    paintDisc(painter, centre, band);
    paintNumber(painter, centre, score, baseFont);
}

// The band chip (symbol and word on a tinted capsule) over the match line, from the top left.
void paintLabels(QPainter &painter, QPointF topLeft, qint64 score, const QFont &baseFont)
{
    const QColor band = InvestorScoreView::scoreColor(score);
    QFont word = baseFont;
    word.setPixelSize(14);
    word.setWeight(QFont::Medium);
    QFont line = baseFont;
    line.setPixelSize(11);
    const QFontMetricsF wordMetrics(word);
    const QString label = InvestorScoreView::bandLabel(score);
    const double chipHeight = wordMetrics.height() + 6;
    // Left padding, symbol, gap, word and right padding. The word therefore starts at 8 + 12 + 4 =
    // 24, the offset used when it is drawn below.
    const QRectF chip(topLeft.x(), topLeft.y(), 8 + 12 + 4 + wordMetrics.horizontalAdvance(label) + 8, chipHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(band, 0.15));
    painter.drawRoundedRect(chip, chipHeight / 2, chipHeight / 2);
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = Icons::pixmap(InvestorScoreView::bandSymbol(score), QSize(12, 12), band, dpr);
    // The source rectangle is in the pixmap's own pixels, 24 by 24 at ratio 2, while the target
    // stays 12 by 12.
    painter.drawPixmap(QRectF(chip.left() + 8, chip.center().y() - 6, 12, 12), symbol, QRectF(symbol.rect()));
    painter.setFont(word);
    painter.setPen(band);
    painter.drawText(QRectF(chip.left() + 24, chip.top(), chip.width() - 24, chipHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter.setFont(line);
    painter.setPen(Palette::steelGray());
    painter.drawText(QRectF(chip.left(), chip.bottom() + 6, 140, QFontMetricsF(line).height()), Qt::AlignLeft | Qt::AlignVCenter,
                     ScoreBands::matchText(score));
}

} // namespace InvestorScoreViewPainting

// The ring group as its own widget, so the labels can sit beside it in a layout.
class InvestorScoreView::Ring : public QWidget
{
public:
    // Expects a score already held to 0-100, as the outer constructor passes it.
    Ring(qint64 score, QWidget *parent)
        : QWidget(parent)
        , m_score(score)
    {
        setObjectName(QStringLiteral("scoreRing"));
        setFixedSize(ringWidth, ringHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        InvestorScoreViewPainting::paintRing(painter, QPointF(width() / 2.0, height() / 2.0), m_score, font());
    }

private:
    qint64 m_score;
};

// The score is const, so the labels are built once here and have no update path; a new score needs
// a new widget. The row must be installed before buildLabels() runs, which fetches it through
// layout().
InvestorScoreView::InvestorScoreView(qint64 score, bool showLabels, QWidget *parent)
    : QWidget(parent)
    , m_score(ScoreBands::clampedPercent(score))
    , m_showLabels(showLabels)
{
    setObjectName(QStringLiteral("investorScoreView"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new Ring(m_score, this), 0, Qt::AlignVCenter);
    if (showLabels)
        buildLabels();
    else
        setFixedSize(ringWidth, ringHeight);
}

void InvestorScoreView::buildLabels()
{
    const QColor band = scoreColor(m_score);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);

    auto *chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("scoreBandChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the tint and rounding off the labels inside the chip. HexArgb writes
    // the alpha into the colour name, which the plain form would drop.
    chip->setStyleSheet(QStringLiteral("#scoreBandChip { background: %1; border-radius: 10px; }")
                            .arg(Palette::withOpacity(band, 0.15).name(QColor::HexArgb)));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 3, 8, 3);
    chipRow->setSpacing(4);
    auto *symbol = new QLabel(chip);
    symbol->setObjectName(QStringLiteral("scoreBandSymbol"));
    symbol->setPixmap(Icons::pixmap(bandSymbol(m_score), QSize(12, 12), band, devicePixelRatioF()));
    // A pixmap does not tell which icon it came from, so the name is kept beside it as a property.
    symbol->setProperty("symbolName", bandSymbol(m_score));
    auto *word = TextStyle::label(bandLabel(m_score), 14, QFont::Medium, band, chip);
    word->setObjectName(QStringLiteral("scoreBandLabel"));
    chipRow->addWidget(symbol);
    chipRow->addWidget(word);

    auto *match = TextStyle::label(ScoreBands::matchText(m_score), 11, QFont::Normal, Palette::steelGray(), this);
    match->setObjectName(QStringLiteral("scoreMatchLine"));

    column->addWidget(chip, 0, Qt::AlignLeft);
    column->addWidget(match, 0, Qt::AlignLeft);
    // The cast is unchecked and relies on the constructor having installed a QHBoxLayout.
    auto *holder = static_cast<QHBoxLayout *>(layout());
    holder->addLayout(column, 1);
}

QColor InvestorScoreView::scoreColor(qint64 score)
{
    return ScoreBands::fitBadgeColor(score);
}

QString InvestorScoreView::bandSymbol(qint64 score)
{
    // Symbol and word both come from fitBadgeBandFor(), so they cannot disagree on the band. With
    // no default case, a compiler can warn about a new band lacking a symbol; until it has one, it
    // gets the exclamation mark, as Unknown does.
    switch (ScoreBands::fitBadgeBandFor(score)) {
    case ScoreBand::Excellent:
        return QStringLiteral("star.fill");
    case ScoreBand::Good:
        return QStringLiteral("hand.thumbsup.fill");
    case ScoreBand::Fair:
        return QStringLiteral("equal.circle.fill");
    case ScoreBand::Poor:
        return QStringLiteral("hand.thumbsdown.fill");
    case ScoreBand::VeryPoor:
        return QStringLiteral("xmark.circle.fill");
    case ScoreBand::Unknown:
        break;
    }
    return QStringLiteral("exclamationmark.circle.fill");
}

QString InvestorScoreView::bandLabel(qint64 score)
{
    return ScoreBands::ratingWord(ScoreBands::fitBadgeBandFor(score));
}

double InvestorScoreView::arcFraction(qint64 score)
{
    // The conversion to double comes first, as a whole-number division would turn 45 / 100 into 0.
    // Out-of-range scores are limited here too: 130 gives 1 and -5 gives 0.
    return std::clamp(static_cast<double>(score) / 100.0, 0.0, 1.0);
}

void InvestorScoreView::paint(QPainter &painter, const QRectF &area, qint64 givenScore, bool showLabels, const QFont &baseFont)
{
    const qint64 score = ScoreBands::clampedPercent(givenScore);
    // Pens, fonts and hints set below must not leak into what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(area.left() + ringWidth / 2.0, area.center().y());
    InvestorScoreViewPainting::paintRing(painter, centre, score, baseFont);
    if (showLabels) {
        QFont word = baseFont;
        word.setPixelSize(14);
        QFont line = baseFont;
        line.setPixelSize(11);
        // Mirrors the layout in paintLabels(): the chip is the word's height plus 6, then a gap of
        // 6, then the match line. Heights of 17 and 14 give 43, so the labels start 21.5 above the
        // middle.
        const double labelsHeight = QFontMetricsF(word).height() + 6 + 6 + QFontMetricsF(line).height();
        InvestorScoreViewPainting::paintLabels(painter, QPointF(area.left() + ringWidth, area.center().y() - labelsHeight / 2),
                                               score, baseFont);
    }
    painter.restore();
}

QSize InvestorScoreView::sizeHint() const
{
    // With labels this is 210 by 60; the 140 is also the width paintLabels() gives the match line.
    return m_showLabels ? QSize(ringWidth + 140, ringHeight) : QSize(ringWidth, ringHeight);
}
