/*
 * Paints one progress row: a symbol and a title styled by the state and, during analysis, a
 * pulsing sparkles icon beside a pulsing pill. No animation state is stored; each paint works the
 * pulses out from the shared clock, so rows analysing together pulse in step. setState() records
 * the new state and asks for a repaint, and paintEvent() does the rest.
 */
#include "features/pitchdeck/AnalysisProgressItemView.h"

#include "models/Palette.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

struct ProgressRowLook
{
    QString symbol;
    bool boldSymbol = false;
    QColor symbolColor;
    QColor titleColor;
};

// The rows are drawn on the dark progress cards only, so the titles that stand out are white.
ProgressRowLook progressRowLook(AnalysisItemState state)
{
    switch (state) {
    case AnalysisItemState::analyzing:
        return {QStringLiteral("circle"), false, Palette::accentOrange(), Palette::textOnDark()};
    case AnalysisItemState::completed:
        return {QStringLiteral("checkmark"), true, Palette::accentOrange(), Palette::textOnDark()};
    case AnalysisItemState::error:
        return {QStringLiteral("exclamationmark.triangle"), true, Palette::systemRed(), Palette::textSecondary()};
    case AnalysisItemState::pending:
        break;
    }
    // Pending leaves the switch to end here. With no default case, the compiler can warn when a
    // state is added and not handled.
    return {QStringLiteral("circle"), false, Palette::textSecondary(), Palette::textSecondary()};
}

} // namespace

AnalysisProgressItemView::AnalysisProgressItemView(const PitchDeckAnalysisItem &item, AnalysisItemState state, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_state(state)
{
    setObjectName(QStringLiteral("progressRow_") + item.id);
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    new AnimatedWidgetHelper(this);
}

void AnalysisProgressItemView::setState(AnalysisItemState state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

// Rises from 0 to 1 in one period and falls back in the next, so a full cycle takes two. With a
// period of 1000, an elapsed time of 500 gives 0.5, 1000 gives 1, 1500 gives 0.5 and 2000 gives 0
// again. The period must not be zero.
double AnalysisProgressItemView::pulseAt(qint64 elapsedMs, int periodMs)
{
    const double phase = double(elapsedMs % (2 * periodMs)) / periodMs; // 0..2
    const double linear = phase <= 1 ? phase : 2 - phase;
    return (1 - std::cos(linear * std::numbers::pi)) / 2; // ease in and out
}

void AnalysisProgressItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Read once, so that the icon and the pill show the same instant. Their cycles of 2 and 3
    // seconds meet again every 6 seconds.
    const qint64 now = AnimationClock::shared().elapsedMs();
    const bool analyzing = m_state == AnalysisItemState::analyzing;
    const double dpr = devicePixelRatioF();

    if (analyzing) {
        const double pulse = pulseAt(now, 1000);
        // Runs from 0.8 to 1.2, which takes the icon from 16 to 24 across. It grows around its
        // centre at x 10 and so ends at x 22 at most, short of the pill at 36.
        const double scale = 0.8 + 0.4 * pulse;
        const int size = 20;
        painter.save();
        painter.setOpacity(0.6 + 0.4 * pulse);
        painter.translate(size / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.drawPixmap(QPointF(-size / 2.0, -size / 2.0), Icons::pixmap(QStringLiteral("sparkles"), QSize(size, size), Palette::accentOrange(), dpr));
        painter.restore();
    }

    // The space for the sparkles, 20 wide with a gap of 16, is kept in every state, so the title
    // doesn't jump when an analysis starts or ends.
    const QRectF inner(20 + 16, 0, width() - 36, height());
    if (analyzing) {
        constexpr double growth = 0.01;
        const double pulse = pulseAt(now, 1500);
        const double scale = 1.0 + growth * pulse;
        // Saving and restoring keeps the pill's opacity and scale away from the symbol and title
        // drawn after it.
        painter.save();
        painter.setOpacity(0.8 + 0.2 * pulse);
        painter.translate(inner.center());
        painter.scale(scale, scale);
        // Drawn small enough that at its largest the pill, border included, stays inside the row.
        const QSizeF resting = (inner.size() - QSizeF(1, 1)) / (1.0 + growth);
        const QRectF frame(-resting.width() / 2, -resting.height() / 2, resting.width(), resting.height());
        QPainterPath shape;
        shape.addRoundedRect(frame, 25, 25);
        painter.fillPath(shape, Palette::withOpacity(Palette::accentOrange(), 0.1));
        painter.setPen(QPen(Palette::withOpacity(Palette::accentOrange(), 0.6), 1));
        painter.drawPath(shape);
        painter.restore();
    }

    const ProgressRowLook look = progressRowLook(m_state);
    // Fades the symbol and title of a finished row together.
    painter.setOpacity(m_state == AnalysisItemState::completed ? 0.4 : 1.0);
    const int symbolSize = 14;
    const QPixmap symbol = Icons::pixmap(look.symbol, QSize(symbolSize, symbolSize), look.symbolColor, dpr);
    const qreal symbolX = inner.left() + 16;
    painter.drawPixmap(QPointF(symbolX, (height() - symbolSize) / 2.0), symbol);
    painter.setFont(TextStyle::font(16));
    painter.setPen(look.titleColor);
    // In a row 400 wide the symbol starts at 36 + 16 = 52 and the title at 52 + 14 + 8 = 74. The
    // title ends 16 before the right edge, at 384, which leaves it 310.
    const QRectF titleRect(symbolX + symbolSize + 8, 0, inner.right() - 16 - (symbolX + symbolSize + 8), height());
    // The title is shortened with the metrics of the painter's font, so setFont() has to come
    // first or the cut would be measured for another size.
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font()).elidedText(m_item.title, Qt::ElideRight, int(titleRect.width())));
}
