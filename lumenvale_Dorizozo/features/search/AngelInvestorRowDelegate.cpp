#include "features/search/AngelInvestorRowDelegate.h"

#include "app/SystemColors.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/InvestorFitIndicatorView.h"
#include "features/search/MinimalProcessingView.h"
#include "models/Palette.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/InvestorScoreView.h"
#include "ui/WebLinks.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace AngelInvestorRowColors {
QColor dark() { return colorFromHex(QStringLiteral("111827")); }
QColor grey() { return colorFromHex(QStringLiteral("6B7280")); }
} // namespace AngelInvestorRowColors

AngelInvestorRowDelegate::AngelInvestorRowDelegate(ExploreInvestorsScreenViewModel *screen, const QFont &base, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_screen(screen)
    , m_fonts(base)
{
}

InvestorRowGeometry AngelInvestorRowDelegate::geometryFor(int row, const QRectF &rect) const
{
    const QUuid id = m_screen->model().investors().at(row).id;
    return InvestorRowGeometry::layout(m_screen->cellsFor(row), m_screen->isRowExpanded(id), m_fonts, rect);
}

double AngelInvestorRowDelegate::rowHeight(int row) const
{
    const QUuid id = m_screen->model().investors().at(row).id;
    if (!m_screen->isRowExpanded(id))
        return collapsedRowHeight();
    return InvestorRowGeometry::heightOf(m_screen->cellsFor(row), true, m_fonts);
}

InvestorRowGeometry::Hit AngelInvestorRowDelegate::click(int row, const QRectF &rect, const QPointF &point)
{
    using Hit = InvestorRowGeometry::Hit;
    const InvestorRowGeometry geometry = geometryFor(row, rect);
    const Hit hit = geometry.hitTest(point);
    const QUuid id = m_screen->model().investors().at(row).id;
    switch (hit) {
    case Hit::Shortlist:
        m_screen->toggleShortlist(row);
        break;
    case Hit::Link:
        if (const std::optional<QUrl> url = m_screen->cellsFor(row).linkedinUrl)
            WebLinks::open(*url);
        break;
    case Hit::ExpandDescription:
    case Hit::ExpandReasoning:
        m_screen->toggleRowExpanded(id);
        break;
    case Hit::Row:
        m_screen->selectRow(row);
        break;
    }
    return hit;
}

QSize AngelInvestorRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return QSize(int(InvestorRowGeometry::rowWidth), int(std::ceil(rowHeight(index.row()))));
}

bool AngelInvestorRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease || !m_screen->isTableInteractive())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    click(index.row(), option.rect, mouse->position());
    return true;
}

bool AngelInvestorRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const InvestorRowGeometry geometry = geometryFor(index.row(), option.rect);
    if (geometry.hitTest(event->pos()) != InvestorRowGeometry::Hit::Shortlist)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = m_screen->cellsFor(index.row()).shortlistTooltip;
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

void AngelInvestorRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const QUuid id = m_screen->model().investors().at(row).id;
    const InvestorRowCells cells = m_screen->cellsFor(row);
    const InvestorRowGeometry geometry = InvestorRowGeometry::layout(cells, m_screen->isRowExpanded(id), m_fonts, option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintRow(*painter, cells, geometry, option.state & QStyle::State_MouseOver, m_screen->isAdding(id));
    painter->restore();
}

void AngelInvestorRowDelegate::paintRow(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry, bool hovered,
                                        bool adding) const
{
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::lightGray());
        painter.drawRoundedRect(geometry.row.adjusted(4, 1, -4, -1), 8, 8);
    }
    paintShortlistButton(painter, cells, geometry.shortlistButton, adding);
    paintNameCell(painter, cells, geometry);
    paintTextCells(painter, cells, geometry);
    paintFitCell(painter, cells, geometry.fit);
    paintReasoningCell(painter, cells, geometry);
}

void AngelInvestorRowDelegate::paintShortlistButton(QPainter &painter, const InvestorRowCells &cells, const QRectF &button, bool adding) const
{
    QString symbol;
    QColor color = Palette::accentOrange();
    switch (cells.shortlist) {
    case InvestorRowCells::Shortlist::None:
        return;
    case InvestorRowCells::Shortlist::Processed:
        symbol = QStringLiteral("checkmark.seal.fill");
        color = SystemColors::orange(0.8);
        break;
    case InvestorRowCells::Shortlist::Shortlisted:
        symbol = QStringLiteral("checkmark.circle.fill");
        break;
    case InvestorRowCells::Shortlist::Add:
        symbol = QStringLiteral("plus.circle.fill");
        break;
    }
    const bool pressed = adding && cells.shortlist == InvestorRowCells::Shortlist::Shortlisted;
    const double side = pressed ? 16 * 1.2 : 16;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = Icons::pixmap(symbol, QSize(16, 16), color, dpr);
    painter.save();
    painter.setOpacity(pressed ? 0.7 : 1.0);
    painter.drawPixmap(QRectF(button.center().x() - side / 2, button.center().y() - side / 2, side, side), icon, QRectF(icon.rect()));
    painter.restore();
}

void AngelInvestorRowDelegate::paintNameCell(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const
{
    using namespace AngelInvestorRowColors;
    WrappedText::draw(painter, geometry.name, cells.name, m_fonts.name, dark(), 1);
    WrappedText::draw(painter, geometry.type, cells.type, m_fonts.type, grey(), 1);
    if (geometry.link.isEmpty())
        return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = Icons::pixmap(QStringLiteral("linkedin-icon"), QSize(18, 18), grey(), dpr);
    painter.drawPixmap(geometry.link, icon, QRectF(icon.rect()));
}

void AngelInvestorRowDelegate::paintTextCells(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const
{
    using namespace AngelInvestorRowColors;
    WrappedText::draw(painter, geometry.role, cells.role, m_fonts.body, dark(), 1);
    WrappedText::draw(painter, geometry.description, cells.description, m_fonts.body, grey(), geometry.descriptionLines);
    paintExpandButton(painter, geometry.expandDescription, geometry.expanded);
    WrappedText::draw(painter, geometry.location, cells.location, m_fonts.body, dark(), geometry.detailLines);
    WrappedText::draw(painter, geometry.locationGroup, cells.locationGroup, m_fonts.body, grey(), geometry.detailLines);
    WrappedText::draw(painter, geometry.categories, cells.categories, m_fonts.body, dark(), geometry.detailLines);
    WrappedText::draw(painter, geometry.categoryGroups, cells.categoryGroups, m_fonts.body, grey(), geometry.detailLines);
}

void AngelInvestorRowDelegate::paintFitCell(QPainter &painter, const InvestorRowCells &cells, const QRectF &cell) const
{
    switch (cells.fit) {
    case InvestorRowCells::Fit::NotAnalyzedWithoutLink:
        paintCentredText(painter, cell, QStringLiteral("Not analyzed"), SystemColors::gray(0.6));
        break;
    case InvestorRowCells::Fit::NotAnalyzed:
        paintCentredText(painter, cell, QStringLiteral("Not analyzed"), AngelInvestorRowColors::grey());
        break;
    case InvestorRowCells::Fit::Indicator: {
        // The badge (ring and labels, about 180 wide) centred in the cell.
        const double badgeWidth = InvestorScoreView::ringWidth + 110;
        const QRectF badge(cell.center().x() - badgeWidth / 2, cell.top(), badgeWidth, cell.height());
        InvestorFitIndicatorView::paint(painter, badge, cells.fitScore, cells.fitIsMatch, m_fonts.body);
        break;
    }
    case InvestorRowCells::Fit::Animation:
        MinimalProcessingView::paint(painter, cell, GlobalProcessingAnimation::shared(), AnimationClock::shared().elapsedMs(), m_fonts.body);
        break;
    }
}

void AngelInvestorRowDelegate::paintReasoningCell(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const
{
    const QRectF &cell = geometry.reasoning;
    switch (cells.reasoning) {
    case InvestorRowCells::Reasoning::Animation:
        MinimalProcessingView::paint(painter, cell, GlobalProcessingAnimation::shared(), AnimationClock::shared().elapsedMs(), m_fonts.body);
        return;
    case InvestorRowCells::Reasoning::NotAnalyzed:
        paintCentredText(painter, cell, QStringLiteral("Not analyzed"), SystemColors::gray(0.6));
        return;
    case InvestorRowCells::Reasoning::NoReasoning:
        paintCentredText(painter, cell, QStringLiteral("No reasoning provided"), SystemColors::gray(0.8));
        return;
    case InvestorRowCells::Reasoning::Text:
        break;
    }
    const QColor dark = AngelInvestorRowColors::dark();
    if (!geometry.expanded || cells.reasoningPoints.isEmpty()) {
        WrappedText::draw(painter, cell, cells.reasoningText, m_fonts.body, dark, geometry.reasoningLines);
    } else {
        const QString bullet(QChar(0x2022));
        const double bulletWidth = QFontMetricsF(m_fonts.body).horizontalAdvance(bullet) + 6;
        double top = cell.top();
        for (const QString &point : cells.reasoningPoints) {
            const double height = WrappedText::height(point, m_fonts.body, cell.width() - bulletWidth, 0);
            WrappedText::draw(painter, QRectF(cell.left(), top, bulletWidth, height), bullet, m_fonts.body, dark, 1);
            WrappedText::draw(painter, QRectF(cell.left() + bulletWidth, top, cell.width() - bulletWidth, height), point, m_fonts.body, dark, 0);
            top += height + 8;
        }
    }
    paintExpandButton(painter, geometry.expandReasoning, geometry.expanded);
}

void AngelInvestorRowDelegate::paintExpandButton(QPainter &painter, const QRectF &button, bool expanded) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::silverGray());
    painter.drawEllipse(button);
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap chevron = Icons::pixmap(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), QSize(10, 10),
                                          Palette::accentOrange(), dpr);
    painter.drawPixmap(QRectF(button.center().x() - 5, button.center().y() - 5, 10, 10), chevron, QRectF(chevron.rect()));
}

void AngelInvestorRowDelegate::paintCentredText(QPainter &painter, const QRectF &cell, const QString &text, const QColor &color) const
{
    painter.setFont(m_fonts.body);
    painter.setPen(color);
    painter.drawText(cell, Qt::AlignCenter, text);
}
