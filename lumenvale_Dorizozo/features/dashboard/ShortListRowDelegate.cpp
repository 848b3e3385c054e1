#include "features/dashboard/ShortListRowDelegate.h"

#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/ShortListModel.h"
#include "features/dashboard/StepRowPainting.h"
#include "models/Palette.h"
#include "ui/AnimationClock.h"
#include "ui/WebLinks.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QList<TableColumn> &placeholderColumns()
{
    static const QList<TableColumn> columns = {{QString(), 80, Qt::AlignHCenter}, {QString(), 220}, {QString(), 220}, {QString(), 150},
                                               {QString(), 200, Qt::AlignHCenter}, {QString(), 200}, {QString(), 200}};
    return columns;
}

const QList<TableColumn> &unavailableColumns()
{
    static const QList<TableColumn> columns = {{QString(), 80, Qt::AlignHCenter}, {QString(), 220}, {QString(), 220},
                                               {QString(), 150}, {QString(), 200, Qt::AlignHCenter}, {QString(), 200}};
    return columns;
}

QColor systemGray()
{
    return QColor(0x8E, 0x8E, 0x93);
}

QString orNotAvailable(const QString &text, const QString &fallback = QStringLiteral("N/A"))
{
    return text.isEmpty() ? fallback : text;
}

QRect rowRect(const QRect &itemRect, const QList<TableColumn> &columns)
{
    return InvestorTableHeader::rowRect(columns, itemRect, ShortListRowDelegate::inset, ShortListRowDelegate::rowHeight);
}

std::optional<QUrl> linkOf(const AngelInvestor &investor)
{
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
        StepRowPainting::paintLinkedInMark(painter, QRect(left, cell.center().y() - 8, 16, 16), markTint);
        left += 16 + 6;
    }
    QFont nameFont = StepRowPainting::font(14, QFont::Medium);
    nameFont.setStrikeOut(struckThrough);
    StepRowPainting::paintText(painter, QRect(left, cell.top(), cell.right() - left, cell.height()), investor.name, nameFont, nameColour);
}

void paintShimmerBand(QPainter *painter, const QRect &row)
{
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(row), 8, 8);
    painter->setClipPath(clip);
    painter->translate(row.center().x() + ShortListRowDelegate::shimmerOffsetAt(AnimationClock::shared().elapsedMs()) * 400, row.center().y());
    painter->rotate(30);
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
    const QRect row = rowRect(itemRect, placeholderColumns());
    StepRowPainting::paintRowFrame(painter, row);
    const QList<QRect> cells = InvestorTableHeader::cellRects(placeholderColumns(), row.adjusted(0, 12, 0, -12), ShortListRowDelegate::inset);
    const auto centredBar = [&](const QRect &cell, double width, double height) {
        StepRowPainting::paintBar(painter, QRectF(cell.center().x() - width / 2, cell.center().y() - height / 2, width, height));
    };
    const auto leadingBar = [&](const QRect &cell, double width, double height, double top) {
        StepRowPainting::paintBar(painter, QRectF(cell.left(), top, std::min<double>(width, cell.width()), height));
    };
    centredBar(cells[0], 30, 16);
    paintLinkAndName(painter, cells[1], investor, Palette::accentOrange(), Palette::inkBlack(), false);
    leadingBar(cells[2], 180, 16, cells[2].center().y() - 8);
    leadingBar(cells[3], 100, 16, cells[3].center().y() - 8);
    centredBar(cells[4], 80, 16);
    const auto placeholderLines = [&](const QRect &cell, double first, double second) {
        const double top = cell.center().y() - 16;
        leadingBar(cell, first, 14, top);
        leadingBar(cell, second, 14, top + 18);
    };
    placeholderLines(cells[5], 160, 120);
    placeholderLines(cells[6], 180, 140);
    paintShimmerBand(painter, row);
}

void paintUnavailableRow(QPainter *painter, const QRect &itemRect, const AngelInvestor &investor)
{
    const QRect row = rowRect(itemRect, unavailableColumns());
    StepRowPainting::paintRowFrame(painter, row, 0.3, Palette::withOpacity(systemGray(), 0.2));
    const QList<QRect> cells = InvestorTableHeader::cellRects(unavailableColumns(), row.adjusted(0, 12, 0, -12), ShortListRowDelegate::inset);
    const QColor muted = Palette::withOpacity(systemGray(), 0.7);
    const QFont body = StepRowPainting::font(14);
    QFont italic = body;
    italic.setItalic(true);

    const QRect status = cells[0];
    const QFont small = StepRowPainting::font(12, QFont::Medium);
    const int textWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("N/A"));
    const int left = status.center().x() - (8 + 8 + textWidth) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::withOpacity(systemGray(), 0.5));
    painter->drawEllipse(QRectF(left, status.center().y() - 4, 8, 8));
    painter->restore();
    StepRowPainting::paintText(painter, QRect(left + 16, status.top(), textWidth + 2, status.height()), QStringLiteral("N/A"), small, Palette::steelGray());

    paintLinkAndName(painter, cells[1], investor, Palette::withOpacity(systemGray(), 0.5), Palette::steelGray(), true);
    StepRowPainting::paintText(painter, cells[2], QStringLiteral("Not currently active"), italic, muted);
    StepRowPainting::paintText(painter, cells[3], QStringLiteral("N/A"), body, muted);
    StepRowPainting::paintText(painter, cells[4], QStringLiteral("N/A"), body, muted, 1, Qt::AlignCenter);
    StepRowPainting::paintText(painter, cells[5],
                               QStringLiteral("After deeper research, this investor does not appear to be active or a potential fit at this time."),
                               italic, muted, 2);
}

void paintResearchedRow(QPainter *painter, const QRect &itemRect, const Investor &investor)
{
    const QRect row = rowRect(itemRect, InvestorTableHeader::researchColumns());
    StepRowPainting::paintRowFrame(painter, row);
    const QList<QRect> cells =
        InvestorTableHeader::cellRects(InvestorTableHeader::researchColumns(), row.adjusted(0, 12, 0, -12), ShortListRowDelegate::inset);
    const QFont body = StepRowPainting::font(14);
    StepRowPainting::paintText(painter, cells[0], investor.name, StepRowPainting::font(14, QFont::Medium), Palette::inkBlack(), 3);
    StepRowPainting::paintText(painter, cells[1], orNotAvailable(investor.headline), body, Palette::inkBlack());
    StepRowPainting::paintText(painter, cells[2], orNotAvailable(investor.location), body, Palette::steelGray());
    if (const auto fit = ShortListRowDelegate::researchedFit(investor.finalSimilarityScore()))
        StepRowPainting::paintScoreBadge(painter, cells[3], fit->score, true);
    else
        StepRowPainting::paintText(painter, cells[3], QStringLiteral("No score"), StepRowPainting::font(12), Palette::steelGray(), 1, Qt::AlignCenter);
    StepRowPainting::paintText(painter, cells[4], orNotAvailable(investor.shortReason, QStringLiteral("No reason available")), body,
                               Palette::inkBlack(), 2);
}

} // namespace

std::optional<ShortListRowDelegate::Fit> ShortListRowDelegate::researchedFit(const std::optional<double> &finalSimilarityScore)
{
    if (!finalSimilarityScore || *finalSimilarityScore < 0 || !std::isfinite(*finalSimilarityScore))
        return std::nullopt;
    const qint64 score = static_cast<qint64>(std::trunc(std::min(*finalSimilarityScore, 1000.0) * 100));
    return Fit{score, score > 64};
}

double ShortListRowDelegate::shimmerOffsetAt(qint64 elapsedMs)
{
    return -1.0 + 2.0 * std::fmod(static_cast<double>(elapsedMs), 1500.0) / 1500.0;
}

ShortListRowDelegate::ShortListRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_openLink([](const QUrl &url) { WebLinks::open(url); })
{
}

QSize ShortListRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {InvestorTableHeader::totalWidth(placeholderColumns(), inset), rowHeight + rowSpacing};
}

QRect ShortListRowDelegate::linkMarkRect(const QRect &itemRect)
{
    const QRect row = rowRect(itemRect, placeholderColumns());
    const QRect nameCell = InvestorTableHeader::cellRects(placeholderColumns(), row, inset)[1];
    return {nameCell.left(), nameCell.center().y() - 8, 16, 16};
}

void ShortListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ShortListModel *>(index.model());
    const ShortListModel::Row *row = model ? model->rowAt(index.row()) : nullptr;
    if (!row)
        return;
    switch (row->kind) {
    case ShortListModel::Kind::researched:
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
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *rows = qobject_cast<const ShortListModel *>(model);
    const ShortListModel::Row *row = rows ? rows->rowAt(index.row()) : nullptr;
    const auto *click = static_cast<QMouseEvent *>(event);
    if (!row || row->kind == ShortListModel::Kind::researched || !linkMarkRect(option.rect).contains(click->position().toPoint()))
        return false;
    if (const std::optional<QUrl> url = linkOf(row->investor)) {
        m_openLink(*url);
        return true;
    }
    return false;
}
