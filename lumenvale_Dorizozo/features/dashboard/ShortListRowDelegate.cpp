/*
 * Paints the research rows of the short list and handles clicks on their link marks. paint() asks
 * the model for the row and passes it to one of three painters by its kind; these get their frame
 * from rowRect() and their cells from cellsOf(), so rows of different kinds line up. editorEvent()
 * finds the click area through the same two functions and hands the investor's link to m_openLink.
 * The shimmer's position is worked out from the shared clock at each paint, so no animation state
 * is kept here.
 */
#include "features/dashboard/ShortListRowDelegate.h"

#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/ShortListModel.h"
#include "features/dashboard/StepRowPainting.h"
#include "models/Investor.h"
#include "models/Palette.h"
#include "models/PersonName.h"
#include "ui/AnimationClock.h"
#include "ui/WebLinks.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QColor systemGray()
{
    return QColor(0x8E, 0x8E, 0x93);
}

QString orNotAvailable(const QString &text, const QString &fallback = QStringLiteral("N/A"))
{
    return text.isEmpty() ? fallback : text;
}

// Every kind of row stands on the research header's columns, built once for every paint.
const QList<TableColumn> &researchColumns()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<TableColumn> columns = InvestorTableHeader::researchColumns();
    return columns;
}

QRect rowRect(const QRect &itemRect)
{
    return InvestorTableHeader::rowRect(researchColumns(), itemRect, ShortListRowDelegate::inset, ShortListRowDelegate::rowHeight);
}

QList<QRect> cellsOf(const QRect &row)
{
    // For a row 84 high, taking 12 off the top and the bottom leaves an area 60 high to lay the
    // cells in.
    return InvestorTableHeader::cellRects(researchColumns(), row.adjusted(0, 12, 0, -12), ShortListRowDelegate::inset);
}

// The values index the list from cellsOf(), so their order must stay that of the research header's
// columns.
enum Cell { NameCell, HeadlineCell, LocationCell, FitCell, ReasonCell };

std::optional<QUrl> linkOf(const AngelInvestor &investor)
{
    // A missing link and an empty one both give no URL; the row then gets no mark and a click
    // there opens nothing.
    if (!investor.linkedin || investor.linkedin->isEmpty())
        return std::nullopt;
    return WebLinks::linkFor(*investor.linkedin);
}

// The LinkedIn mark (when the investor has a link) and the name after it.
void paintLinkAndName(QPainter *painter, const QRect &cell, const AngelInvestor &investor, const QColor &markTint, const QColor &nameColour,
                      bool struckThrough)
{
    int left = cell.left();
    if (linkOf(investor)) {
        // This is the square that linkMarkRect() computes for clicks; move one and the other must
        // follow.
        StepRowPainting::paintLinkedInMark(painter, QRect(left, cell.center().y() - 8, 16, 16), markTint);
        left += 16 + 6;
    }
    QFont nameFont = StepRowPainting::font(14, QFont::Medium);
    nameFont.setStrikeOut(struckThrough);
    StepRowPainting::paintText(painter, QRect(left, cell.top(), cell.right() - left, cell.height()),
                               PersonName::shown(investor.name, investor.linkedin.value_or(QString())), nameFont, nameColour);
}

void paintShimmerBand(QPainter *painter, const QRect &row)
{
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(row), 8, 8);
    // Set before the translate and rotate below, so the clip stays in the row's own coordinates
    // and cuts the tilted band at the rounded frame.
    painter->setClipPath(clip);
    // An offset of -1 to 1 becomes a shift of -400 to 400 from the row's centre: 375 ms into a
    // sweep the offset is -0.5, which puts the band's middle 200 to the left.
    painter->translate(row.center().x() + ShortListRowDelegate::shimmerOffsetAt(AnimationClock::shared().elapsedMs()) * 400, row.center().y());
    painter->rotate(30);
    // Centred on the moved origin, so the translate above alone decides where the band lies.
    const QRectF band(-row.width() / 2.0, -row.height(), row.width(), row.height() * 2.0);
    QLinearGradient gradient(band.topLeft(), band.topRight());
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(0.5, Palette::withOpacity(Palette::pureWhite(), 0.1));
    gradient.setColorAt(1, Qt::transparent);
    painter->fillRect(band, gradient);
    painter->restore();
}

void paintPlaceholderRow(QPainter *painter, const QRect &itemRect, const AngelInvestor &investor)
{
    const QRect row = rowRect(itemRect);
    StepRowPainting::paintRowFrame(painter, row);
    const QList<QRect> cells = cellsOf(row);
    // The bar is cut to its cell, so a narrow window shortens it: a bar of 180 in a cell 120 wide
    // is drawn 120 wide.
    const auto leadingBar = [&](const QRect &cell, double width, double height, double top) {
        StepRowPainting::paintBar(painter, QRectF(cell.left(), top, std::min<double>(width, cell.width()), height));
    };
    paintLinkAndName(painter, cells[NameCell], investor, Palette::accentOrange(), Palette::inkBlack(), false);
    leadingBar(cells[HeadlineCell], 180, 16, cells[HeadlineCell].center().y() - 8);
    leadingBar(cells[LocationCell], 100, 16, cells[LocationCell].center().y() - 8);
    leadingBar(cells[FitCell], 80, 16, cells[FitCell].center().y() - 8);
    // Two bars of 14 set 18 apart span 32 together, so starting 16 above the centre centres the
    // pair.
    const double linesTop = cells[ReasonCell].center().y() - 16;
    leadingBar(cells[ReasonCell], 160, 14, linesTop);
    leadingBar(cells[ReasonCell], 120, 14, linesTop + 18);
    paintShimmerBand(painter, row);
}

// Only the name and the link come from the investor; the other cells hold fixed texts, as a row of
// this kind carries no researched profile.
void paintUnavailableRow(QPainter *painter, const QRect &itemRect, const AngelInvestor &investor)
{
    const QRect row = rowRect(itemRect);
    StepRowPainting::paintRowFrame(painter, row, 0.3, Palette::withOpacity(systemGray(), 0.2));
    const QList<QRect> cells = cellsOf(row);
    const QColor muted = Palette::withOpacity(systemGray(), 0.7);
    const QFont body = StepRowPainting::font(14);
    QFont italic = body;
    italic.setItalic(true);
    paintLinkAndName(painter, cells[NameCell], investor, Palette::withOpacity(systemGray(), 0.5), Palette::steelGray(), true);
    StepRowPainting::paintText(painter, cells[HeadlineCell], QStringLiteral("Not currently active"), italic, muted);
    StepRowPainting::paintText(painter, cells[LocationCell], QStringLiteral("N/A"), body, muted);
    StepRowPainting::paintText(painter, cells[FitCell], QStringLiteral("N/A"), body, muted);
    StepRowPainting::paintText(painter, cells[ReasonCell],
                               QStringLiteral("After deeper research, this investor does not appear to be active or a potential fit at this time."),
                               italic, muted, 2);
}

// Paints from the researched profile rather than the step-two investor, and without a link mark;
// editorEvent() accordingly ignores clicks on these rows.
void paintResearchedRow(QPainter *painter, const QRect &itemRect, const Investor &investor)
{
    const QRect row = rowRect(itemRect);
    StepRowPainting::paintRowFrame(painter, row);
    const QList<QRect> cells = cellsOf(row);
    const QFont body = StepRowPainting::font(14);
    StepRowPainting::paintText(painter, cells[NameCell], PersonName::shown(investor.name, investor.linkedInUrl), StepRowPainting::font(14, QFont::Medium), Palette::inkBlack(), 3);
    StepRowPainting::paintText(painter, cells[HeadlineCell], orNotAvailable(investor.headline), body, Palette::inkBlack());
    StepRowPainting::paintText(painter, cells[LocationCell], orNotAvailable(investor.location), body, Palette::steelGray());
    ShortListRowDelegate::paintFitAndReason(painter, cells[FitCell], cells[ReasonCell], investor);
}

} // namespace

std::optional<ShortListRowDelegate::Fit> ShortListRowDelegate::researchedFit(const std::optional<double> &finalSimilarityScore)
{
    // NaN is not caught by the comparison with 0, which is false for it, so the test for a finite
    // value is needed as well.
    if (!finalSimilarityScore || *finalSimilarityScore < 0 || !std::isfinite(*finalSimilarityScore))
        return std::nullopt;
    // The cap keeps the product at 100000 or less, so a huge score cannot overflow the cast. A fit
    // of 0.649 gives 64 and is no match; 0.656 gives 65 and is one.
    const qint64 score = static_cast<qint64>(std::trunc(std::min(*finalSimilarityScore, 1000.0) * 100));
    return Fit{score, score > 64};
}

void ShortListRowDelegate::paintFitAndReason(QPainter *painter, const QRect &fitCell, const QRect &reasonCell, const Investor &investor)
{
    const QFont body = StepRowPainting::font(14);
    if (investor.hasOwnMessages()) {
        StepRowPainting::paintText(painter, fitCell, Investor::ownMessagesFitText, StepRowPainting::font(12, QFont::DemiBold), Palette::inkBlack());
        StepRowPainting::paintText(painter, reasonCell, Investor::ownMessagesReasonText, body, Palette::inkBlack(), 2);
        return;
    }
    // A missing, negative or non-finite score ends as "No score", while a score of exactly 0 still
    // gets its badge.
    if (const auto fit = researchedFit(investor.finalSimilarityScore()))
        StepRowPainting::paintScoreBadge(painter, fitCell, fit->score, true);
    else
        StepRowPainting::paintText(painter, fitCell, QStringLiteral("No score"), StepRowPainting::font(12), Palette::steelGray());
    StepRowPainting::paintText(painter, reasonCell, orNotAvailable(investor.shortReason, QStringLiteral("No reason available")), body,
                               Palette::inkBlack(), 2);
}

double ShortListRowDelegate::shimmerOffsetAt(qint64 elapsedMs)
{
    // The remainder restarts the sweep every 1500 ms: 750 gives 0, and 1500 gives -1 again, so 1
    // itself is not reached.
    return -1.0 + 2.0 * std::fmod(static_cast<double>(elapsedMs), 1500.0) / 1500.0;
}

ShortListRowDelegate::ShortListRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_openLink([](const QUrl &url) { WebLinks::open(url); })
{
}

QSize ShortListRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: the list makes each row as wide as its viewport, the width the header
    // above fits its columns to, so rows and header shrink alike in a narrow window.
    return {0, rowHeight + rowSpacing};
}

// Expects the whole item rectangle, as option.rect holds it; handing in the inner row would apply
// rowRect() twice.
QRect ShortListRowDelegate::linkMarkRect(const QRect &itemRect)
{
    const QRect nameCell = cellsOf(rowRect(itemRect))[NameCell];
    return {nameCell.left(), nameCell.center().y() - 8, 16, 16};
}

void ShortListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Under any other model, a proxy included, the cast gives null and nothing is painted, so the
    // list must be given the ShortListModel itself.
    const auto *model = qobject_cast<const ShortListModel *>(index.model());
    const ShortListModel::Row *row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    switch (row->kind) {
    case ShortListModel::Kind::researched:
        // Relies on the rule that a row of this kind carries its profile, which
        // ShortListView::refreshResearch() keeps when it builds the rows.
        paintResearchedRow(painter, option.rect, *row->researched);
        break;
    case ShortListModel::Kind::unavailable:
        paintUnavailableRow(painter, option.rect, row->investor);
        break;
    case ShortListModel::Kind::placeholder:
        paintPlaceholderRow(painter, option.rect, row->investor);
        break;
    }
}

bool ShortListRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only the release can open a link; the press and all other events keep the standard
    // behaviour.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *rows = qobject_cast<const ShortListModel *>(model);
    const ShortListModel::Row *row = rows ? rows->rowAt(index.row()) : nullptr;
    const auto *click = static_cast<QMouseEvent *>(event);
    if (!row || row->kind == ShortListModel::Kind::researched || !linkMarkRect(option.rect).contains(click->position().toPoint()))
        return false;
    // The point can lie in the mark's square although the investor has no link and no mark was
    // painted; the click is then left unhandled.
    if (const std::optional<QUrl> url = linkOf(row->investor)) {
        m_openLink(*url);
        return true;
    }
    return false;
}
