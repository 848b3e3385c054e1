/*
 * Paints each table row straight from the model, with no widgets and no state of its own. paint
 * asks the model for the row's investor: with none it draws the placeholder bars, otherwise four
 * cells of two text lines and a fit cell chosen by fitContent. Both kinds of row take their cells
 * from InvestorTableHeader with the same columns and inset, so they line up with each other. The
 * placeholder pulse is worked out from the shared animation clock at each painting; the delegate
 * itself starts no repaint.
 */
#include "features/dashboard/RealTimeInvestorRowDelegate.h"

#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/DashboardInvestorTableModel.h"
#include "features/dashboard/StepRowPainting.h"
#include "models/Palette.h"
#include "models/PersonName.h"
#include "ui/AnimationClock.h"

#include <QPainter>

#include <cmath>

namespace {

QString shown(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("-");
}

// Centres the two texts as one block, 4 apart. With heights 17 and 34 the block is 55 high and
// starts 27 above the cell's centre. The height of secondLines lines is reserved even when the
// second text is shorter, so the first line sits at the same height in each row.
void paintTwoLines(QPainter *painter, const QRect &cell, const QString &first, const QFont &firstFont, const QString &second,
                   const QFont &secondFont, int secondLines)
{
    const int firstHeight = StepRowPainting::linesHeight(firstFont, 1);
    const int secondHeight = StepRowPainting::linesHeight(secondFont, secondLines);
    const int top = cell.center().y() - (firstHeight + 4 + secondHeight) / 2;
    StepRowPainting::paintText(painter, QRect(cell.left(), top, cell.width(), firstHeight), first, firstFont, Palette::inkBlack());
    StepRowPainting::paintText(painter, QRect(cell.left(), top + firstHeight + 4, cell.width(), secondHeight), second, secondFont,
                               Palette::steelGray(), secondLines, Qt::AlignLeft | Qt::AlignTop);
}

// The opacity depends on the clock alone and not on the row, so the placeholder rows pulse
// together.
void paintSkeleton(QPainter *painter, const QRect &row)
{
    const double opacity = RealTimeInvestorRowDelegate::skeletonOpacityAt(AnimationClock::shared().elapsedMs());
    StepRowPainting::paintRowFrame(painter, row);
    const QList<QRect> cells = InvestorTableHeader::cellRects(InvestorTableHeader::investorColumns(), row, RealTimeInvestorRowDelegate::inset);
    // One pair per text column, the width and height of the upper and the lower bar. The fit
    // column, cells[4], is not in the list because it gets a single centred bar below.
    const QList<std::pair<QSizeF, QSizeF>> bars = {{{140, 16}, {100, 14}}, {{200, 14}, {240, 14}}, {{160, 14}, {120, 14}}, {{220, 14}, {180, 14}}};
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const QRect &cell = cells[i];
        const double top = cell.center().y() - (bars[i].first.height() + 4 + bars[i].second.height()) / 2;
        // Keeps a bar inside its column in a narrow window: a 240 wide bar in a 180 wide cell is
        // drawn 180 wide.
        const auto fitted = [&](const QSizeF &bar) { return QSizeF(std::min<double>(bar.width(), cell.width()), bar.height()); };
        StepRowPainting::paintBar(painter, QRectF(QPointF(cell.left(), top), fitted(bars[i].first)), opacity);
        StepRowPainting::paintBar(painter, QRectF(QPointF(cell.left(), top + bars[i].first.height() + 4), fitted(bars[i].second)), opacity);
    }
    const QRect &fit = cells[4];
    StepRowPainting::paintBar(painter, QRectF(fit.center().x() - 40, fit.center().y() - 8, 80, 16), opacity);
}

} // namespace

// The order of the tests matters: an investor being processed again shows Working even if it has
// an older score. One that is scored and not being processed stays Scored while matching runs for
// others.
RealTimeInvestorRowDelegate::FitContent RealTimeInvestorRowDelegate::fitContent(const std::optional<MatchedInvestorData> &match, bool matchingRuns)
{
    if ((match && match->isProcessing) || (matchingRuns && (!match || !match->score)))
        return FitContent::Working;
    if (match && match->score)
        return FitContent::Scored;
    return FitContent::NotAnalyzed;
}

double RealTimeInvestorRowDelegate::skeletonOpacityAt(qint64 elapsedMs)
{
    // A triangle wave: 600 ms gives phase 0.5 and opacity 0.8, 1200 ms gives 1 and 0.6, 1800 ms
    // gives 1.5, which folds back to 0.5 and 0.8. At 2400 ms the phase starts again at 0.
    const double phase = std::fmod(static_cast<double>(elapsedMs), 2400.0) / 1200.0; // 0..2
    const double towardDim = phase <= 1 ? phase : 2 - phase;
    return 1.0 - 0.4 * towardDim;
}

// Each item is 90 high, 84 for the row and 6 for the gap between rows; paint passes only the 84 on
// to rowRect.
QSize RealTimeInvestorRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: the list makes each row as wide as its viewport, the width the header
    // above fits its columns to, so rows and header shrink alike in a narrow window.
    return {0, rowHeight + rowSpacing};
}

void RealTimeInvestorRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast gives null for any other model, a proxy around the table model included, and the
    // row is then left unpainted.
    const auto *model = qobject_cast<const DashboardInvestorTableModel *>(index.model());
    if (!model)
        return;
    const QRect row = InvestorTableHeader::rowRect(InvestorTableHeader::investorColumns(), option.rect, inset, rowHeight);
    const AngelInvestor *investor = model->investorAt(index.row());
    if (!investor) {
        paintSkeleton(painter, row);
        return;
    }
    StepRowPainting::paintRowFrame(painter, row);
    // Taking 12 off the top and the bottom leaves 60 of an 84 high row for the cells; the row
    // frame is drawn before this, at full height.
    const QList<QRect> cells = InvestorTableHeader::cellRects(InvestorTableHeader::investorColumns(), row.adjusted(0, 12, 0, -12), inset);
    const QFont primary = StepRowPainting::font(14);
    paintTwoLines(painter, cells[0], PersonName::shown(investor->name, investor->linkedin.value_or(QString())), StepRowPainting::font(14, QFont::Medium), shown(investor->investor_type),
                  StepRowPainting::font(12), 1);
    paintTwoLines(painter, cells[1], shown(investor->primary_job_title), primary, shown(investor->description), primary, 2);
    paintTwoLines(painter, cells[2], shown(investor->location_identifiers), primary, shown(investor->location_group_identifiers), primary, 1);
    paintTwoLines(painter, cells[3], shown(investor->company_categories), primary, shown(investor->company_category_groups), primary, 1);

    const QRect fit = cells[4];
    const std::optional<MatchedInvestorData> match = model->matchAt(index.row());
    switch (fitContent(match, model->isMatchingRunning())) {
    case FitContent::Working:
        StepRowPainting::paintWorking(painter, fit);
        break;
    case FitContent::Scored:
        // The dereference relies on fitContent returning Scored only when both the match and its
        // score are present.
        StepRowPainting::paintScoreBadge(painter, fit, *match->score, false);
        break;
    case FitContent::NotAnalyzed:
        StepRowPainting::paintText(painter, fit, QStringLiteral("Not analyzed"), StepRowPainting::font(14), Palette::steelGray(), 1,
                                   Qt::AlignCenter);
        break;
    }
}
