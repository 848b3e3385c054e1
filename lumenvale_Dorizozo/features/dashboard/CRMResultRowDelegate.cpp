#include "features/dashboard/CRMResultRowDelegate.h"

#include "features/dashboard/CRMTableViewModel.h"
#include "features/dashboard/InvestorReviewCardViewModel.h"
#include "features/dashboard/InvestorTableHeader.h"
#include "features/dashboard/ProcessingAnimationPieces.h"
#include "features/dashboard/ShortListRowDelegate.h"
#include "features/dashboard/StepRowPainting.h"
#include "models/Palette.h"
#include "models/PersonName.h"
#include "ui/AnimationClock.h"
#include "ui/AsyncImage.h"
#include "ui/Icons.h"
#include "ui/WebLinks.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QUrl linkedInSite(QStringLiteral("https://www.linkedin.com"));

QString orFallback(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

QRect crmRow(const QRect &itemRect)
{
    return InvestorTableHeader::rowRect(InvestorTableHeader::crmColumns(), itemRect, CRMResultRowDelegate::inset, CRMResultRowDelegate::rowHeight);
}

void paintStatus(QPainter *painter, const QRect &cell, const Investor &investor, bool isLoadingOutreach)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (CRMResultRowDelegate::showsSendingPlaceholder(investor, isLoadingOutreach)) {
        painter->setOpacity(Shimmer::opacityAt(AnimationClock::shared().elapsedMs()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::coolGray());
        painter->drawEllipse(QRectF(cell.left(), cell.center().y() - 4, 8, 8));
        StepRowPainting::paintBar(painter, QRectF(cell.left() + 16, cell.center().y() - 8, 80, 16));
        painter->restore();
        return;
    }
    const bool contacted = CRMTableViewModel::isContacted(investor.status);
    const QColor colour = contacted ? Palette::systemGreen() : QColor(0x8E, 0x8E, 0x93);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawEllipse(QRectF(cell.left(), cell.center().y() - 4, 8, 8));
    painter->restore();
    StepRowPainting::paintText(painter, cell.adjusted(16, 0, 0, 0), contacted ? QStringLiteral("Contacted") : QStringLiteral("Not Contacted"),
                               StepRowPainting::font(14, QFont::Medium), colour);
}

void paintPhoto(QPainter *painter, const QRect &cell, const Investor &investor, const QUrl &backendBase)
{
    const QRect square(cell.center().x() - 16, cell.center().y() - 16, 32, 32);
    const std::optional<QUrl> url = InvestorReviewCardViewModel::profileImageURL(investor.investorImage, backendBase);
    const QImage *image = url ? AsyncImage::cachedImage(*url) : nullptr;
    if (!image || image->isNull()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(square, Icons::pixmap(QStringLiteral("person.circle.fill"), square.size(), Palette::withOpacity(Palette::steelGray(), 0.4), ratio));
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(square));
    painter->setClipPath(circle);
    const QImage filled = image->scaled(square.size() * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter->drawImage(square, filled, QRect((filled.width() - square.width() * 2) / 2, (filled.height() - square.height() * 2) / 2,
                                              square.width() * 2, square.height() * 2));
    painter->restore();
}

} // namespace

void CRMResultModel::setRows(const QList<Investor> &investors, bool isLoadingOutreach)
{
    beginResetModel();
    m_investors = investors;
    m_isLoadingOutreach = isLoadingOutreach;
    endResetModel();
}

int CRMResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_investors.size());
}

QVariant CRMResultModel::data(const QModelIndex &index, int role) const
{
    const Investor *investor = investorAt(index.row());
    if (!investor || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return PersonName::shown(investor->name, investor->linkedInUrl);
}

const Investor *CRMResultModel::investorAt(int row) const
{
    if (row < 0 || row >= m_investors.size())
        return nullptr;
    return &m_investors[row];
}

std::optional<QUrl> CRMResultRowDelegate::linkTarget(const QString &linkedInUrl)
{
    if (linkedInUrl.isEmpty())
        return std::nullopt;
    return WebLinks::linkFor(linkedInUrl).value_or(linkedInSite);
}

bool CRMResultRowDelegate::showsSendingPlaceholder(const Investor &investor, bool isLoadingOutreach)
{
    return isLoadingOutreach && !CRMTableViewModel::isContacted(investor.status);
}

CRMResultRowDelegate::CRMResultRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_openLink([](const QUrl &url) { WebLinks::open(url); })
{
}

QSize CRMResultRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: the list makes each row as wide as its viewport, the width the header
    // above fits its columns to, so rows and header shrink alike in a narrow window.
    return {0, rowHeight + rowSpacing};
}

QRect CRMResultRowDelegate::linkMarkRect(const QRect &itemRect)
{
    const QRect nameCell = InvestorTableHeader::cellRects(InvestorTableHeader::crmColumns(), crmRow(itemRect), inset)[2];
    return {nameCell.left(), nameCell.center().y() - 8, 16, 16};
}

void CRMResultRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CRMResultModel *>(index.model());
    const Investor *investor = model ? model->investorAt(index.row()) : nullptr;
    if (!investor)
        return;
    const QRect row = crmRow(option.rect);
    StepRowPainting::paintRowFrame(painter, row, index.row() == m_hoveredRow ? 0.8 : 0.5);
    const QList<QRect> cells = InvestorTableHeader::cellRects(InvestorTableHeader::crmColumns(), row.adjusted(0, 12, 0, -12), inset);
    paintStatus(painter, cells[0], *investor, model->isLoadingOutreach());
    paintPhoto(painter, cells[1], *investor, m_backendBase);
    QRect name = cells[2];
    if (linkTarget(investor->linkedInUrl)) {
        StepRowPainting::paintLinkedInMark(painter, linkMarkRect(option.rect), Palette::accentOrange());
        name.setLeft(name.left() + 22);
    }
    const QFont body = StepRowPainting::font(14);
    StepRowPainting::paintText(painter, name, PersonName::shown(investor->name, investor->linkedInUrl), StepRowPainting::font(14, QFont::Medium), Palette::inkBlack());
    StepRowPainting::paintText(painter, cells[3], orFallback(investor->headline, QStringLiteral("N/A")), body, Palette::inkBlack());
    StepRowPainting::paintText(painter, cells[4], orFallback(investor->location, QStringLiteral("N/A")), body, Palette::steelGray());
    ShortListRowDelegate::paintFitAndReason(painter, cells[5], cells[6], *investor);
}

bool CRMResultRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *rows = qobject_cast<const CRMResultModel *>(model);
    const Investor *investor = rows ? rows->investorAt(index.row()) : nullptr;
    if (!investor)
        return false;
    const auto *click = static_cast<QMouseEvent *>(event);
    const std::optional<QUrl> link = linkTarget(investor->linkedInUrl);
    if (link && linkMarkRect(option.rect).contains(click->position().toPoint())) {
        m_openLink(*link);
        return true;
    }
    Q_EMIT rowSelected(index.row());
    return true;
}
