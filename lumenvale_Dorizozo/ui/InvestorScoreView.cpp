#include "ui/InvestorScoreView.h"

#include "app/TextStyle.h"
#include "models/Palette.h"
#include "ui/Icons.h"
#include "ui/ScoreBands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

// The five layers of the ring group: halo, track, arc, centre disc and number.
class InvestorScoreView::Ring : public QWidget
{
public:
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
        const QColor band = scoreColor(m_score);
        const QPointF centre(width() / 2.0, height() / 2.0);
        paintHalo(painter, centre, band);
        paintTrackAndArc(painter, centre, band);
        paintDisc(painter, centre, band);
        paintNumber(painter, centre);
    }

private:
    static QRectF square(QPointF centre, double side) { return {centre.x() - side / 2, centre.y() - side / 2, side, side}; }

    void paintHalo(QPainter &painter, QPointF centre, const QColor &band)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(band, 0.2 * 0.4));
        painter.drawEllipse(square(centre, 60));
    }

    void paintTrackAndArc(QPainter &painter, QPointF centre, const QColor &band)
    {
        const QRectF ring = square(centre, 50);
        QPen track(Palette::silverGray(), 5, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(track);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
        const double fraction = arcFraction(m_score);
        if (fraction <= 0)
            return;
        // The arc starts at the top and runs clockwise; its gradient fades from bottom to top.
        QLinearGradient gradient(ring.bottomLeft(), ring.topLeft());
        gradient.setColorAt(0, band);
        gradient.setColorAt(1, Palette::withOpacity(band, 0.7));
        painter.setPen(QPen(QBrush(gradient), 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, -static_cast<int>(fraction * 360 * 16));
    }

    void paintDisc(QPainter &painter, QPointF centre, const QColor &band)
    {
        painter.setPen(Qt::NoPen);
        for (int blur = 4; blur >= 1; --blur) {
            painter.setBrush(Palette::withOpacity(band, 0.3 / 4));
            painter.drawEllipse(square(centre, 40 + blur));
        }
        painter.setBrush(Palette::pureWhite());
        painter.drawEllipse(square(centre, 40));
    }

    void paintNumber(QPainter &painter, QPointF centre)
    {
        QFont number = font();
        number.setPixelSize(16);
        number.setBold(true);
        QFont percent = font();
        percent.setPixelSize(8);
        percent.setWeight(QFont::Medium);
        const QFontMetricsF numberMetrics(number);
        const QFontMetricsF percentMetrics(percent);
        const double stack = numberMetrics.height() + percentMetrics.height() - 2;
        const double top = centre.y() - stack / 2;
        painter.setPen(Palette::inkBlack());
        painter.setFont(number);
        painter.drawText(QRectF(0, top, width(), numberMetrics.height()), Qt::AlignCenter, QString::number(m_score));
        painter.setPen(Palette::steelGray());
        painter.setFont(percent);
        painter.drawText(QRectF(0, top + numberMetrics.height() - 2, width(), percentMetrics.height()), Qt::AlignCenter,
                         QStringLiteral("%"));
    }

    qint64 m_score;
};

InvestorScoreView::InvestorScoreView(qint64 score, bool isMatch, bool showLabels, QWidget *parent)
    : QWidget(parent)
    , m_score(score)
    , m_isMatch(isMatch)
    , m_showLabels(showLabels)
{
    setObjectName(QStringLiteral("investorScoreView"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new Ring(score, this), 0, Qt::AlignVCenter);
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
    chip->setStyleSheet(QStringLiteral("#scoreBandChip { background: %1; border-radius: 10px; }")
                            .arg(Palette::withOpacity(band, 0.15).name(QColor::HexArgb)));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 3, 8, 3);
    chipRow->setSpacing(4);
    auto *symbol = new QLabel(chip);
    symbol->setObjectName(QStringLiteral("scoreBandSymbol"));
    symbol->setPixmap(Icons::pixmap(bandSymbol(m_score), QSize(12, 12), band, devicePixelRatioF()));
    symbol->setProperty("symbolName", bandSymbol(m_score));
    auto *word = TextStyle::label(bandLabel(m_score), 14, QFont::Medium, band, chip);
    word->setObjectName(QStringLiteral("scoreBandLabel"));
    chipRow->addWidget(symbol);
    chipRow->addWidget(word);

    auto *match = TextStyle::label(matchText(m_isMatch), 11, QFont::Normal, Palette::steelGray(), this);
    match->setObjectName(QStringLiteral("scoreMatchLine"));

    column->addWidget(chip, 0, Qt::AlignLeft);
    column->addWidget(match, 0, Qt::AlignLeft);
    auto *holder = static_cast<QHBoxLayout *>(layout());
    holder->addLayout(column, 1);
}

QColor InvestorScoreView::scoreColor(qint64 score)
{
    return ScoreBands::badgeColor(score);
}

QString InvestorScoreView::bandSymbol(qint64 score)
{
    switch (ScoreBands::bandFor(score)) {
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
    return ScoreBands::ratingWord(score);
}

QString InvestorScoreView::matchText(bool isMatch)
{
    return isMatch ? QStringLiteral("Strong Match") : QStringLiteral("Weak Match");
}

double InvestorScoreView::arcFraction(qint64 score)
{
    return std::clamp(static_cast<double>(score) / 100.0, 0.0, 1.0);
}

QSize InvestorScoreView::sizeHint() const
{
    return m_showLabels ? QSize(ringWidth + 140, ringHeight) : QSize(ringWidth, ringHeight);
}
