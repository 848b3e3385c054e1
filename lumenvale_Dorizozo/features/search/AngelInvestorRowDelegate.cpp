#include "features/search/AngelInvestorRowDelegate.h"

#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/InvestorFitIndicatorView.h"
#include "features/search/MinimalProcessingView.h"
#include "models/Palette.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/InvestorScoreView.h"
#include "ui/SystemColors.h"
#include "ui/WebLinks.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace AngelInvestorRowColors {
QColor dark() { return colorFromHex(QStringLiteral("111827")); }
QColor grey() { return colorFromHex(QStringLiteral("6B7280")); }
} // namespace AngelInvestorRowColors

AngelInvestorRowDelegate::AngelInvestorRowDelegate(ExploreInvestorsScreenViewModel *screen, const QFont &base, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_screen(screen)
    , m_fonts(base)
{
    connect(&GlobalProcessingAnimation::shared(), &GlobalProcessingAnimation::changed, this, [this] { m_pictures.forgetFrames(); });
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
    return QSize(InvestorRowGeometry::columns().rowWidth(), int(std::ceil(rowHeight(index.row()))));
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
    const std::optional<InvestorRowPictures::Look> look = pictureLook(*painter, option, id);
    if (!look) {
        // A picture would not land pixel for pixel on this device: the row is drawn directly.
        const InvestorRowCells cells = m_screen->cellsFor(row);
        const InvestorRowGeometry geometry = InvestorRowGeometry::layout(cells, m_screen->isRowExpanded(id), m_fonts, option.rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        paintStill(*painter, cells, geometry, option.state & QStyle::State_MouseOver, m_screen->isAdding(id));
        for (const QRectF &card : cardsOf(cells, geometry))
            MinimalProcessingView::paint(*painter, card, GlobalProcessingAnimation::shared(), AnimationClock::shared().elapsedMs(), m_fonts.body);
        painter->restore();
        return;
    }
    std::optional<InvestorRowPictures::Picture> drawn;
    const InvestorRowPictures::Picture *picture = m_pictures.find(id, *look);
    if (!picture) {
        drawn = drawPicture(row, *look);
        picture = &*drawn;
    }
    painter->drawPixmap(option.rect.topLeft(), picture->pixmap);
    for (const QRectF &card : picture->cards)
        paintCardFromPicture(*painter, card.translated(option.rect.topLeft()), *look);
    if (drawn) {
        const qreal ratio = look->pixelRatio;
        const int viewportHeight = static_cast<const QAbstractItemView *>(option.widget)->viewport()->height();
        // Two screenfuls of rows: scrolling back a little finds its rows drawn.
        m_pictures.setCapacity(qint64(2 * look->size.width() * ratio * viewportHeight * ratio));
        m_pictures.keep(id, std::move(*drawn));
    }
}

QRegion AngelInvestorRowDelegate::animatedParts(int row, const QRect &rect, bool wholeCards)
{
    const QUuid id = m_screen->model().investors().at(row).id;
    const InvestorRowPictures::Picture *picture = m_pictures.anyLook(id);
    if (!picture || picture->look.size != rect.size()) {
        const int left = InvestorRowGeometry::columns().left(InvestorRowGeometry::FitColumn);
        return QRegion(rect.left() + left, rect.top(), InvestorRowGeometry::columns().rowWidth() - left, rect.height());
    }
    QRegion parts;
    for (const QRectF &card : picture->cards) {
        const QRectF placed = card.translated(rect.topLeft());
        parts += wholeCards ? cardArea(placed) : MinimalProcessingView::motionBounds(placed).toAlignedRect();
    }
    return parts;
}

void AngelInvestorRowDelegate::forgetRows(int first, int last)
{
    if (last - first + 1 >= m_pictures.count()) {
        m_pictures.forgetAll();
        return;
    }
    const QList<AngelInvestor> &investors = m_screen->model().investors();
    for (int row = std::max(first, 0); row <= last && row < investors.size(); ++row)
        m_pictures.forget(investors.at(row).id);
}

void AngelInvestorRowDelegate::forgetAllRows()
{
    m_pictures.forgetAll();
}

void AngelInvestorRowDelegate::followFramesOf(QWidget *viewport)
{
    m_framedViewport = viewport;
    viewport->installEventFilter(this);
}

bool AngelInvestorRowDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The base class filters its editors; the viewport is none of them.
    if (watched != m_framedViewport)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::Paint)
        m_frameMs = AnimationClock::shared().elapsedMs();
    return false;
}

std::optional<InvestorRowPictures::Look> AngelInvestorRowDelegate::pictureLook(const QPainter &painter, const QStyleOptionViewItem &option,
                                                                                const QUuid &id) const
{
    // A picture stands for the view's own plain background under the row, copied unscaled onto
    // whole pixels.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (!view || !painter.device() || painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QWidget *viewport = view->viewport();
    const QBrush &background = viewport->palette().brush(viewport->backgroundRole());
    if (!viewport->autoFillBackground() || background.style() != Qt::SolidPattern || !background.isOpaque())
        return std::nullopt;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QTransform &device = painter.deviceTransform();
    const QPointF corner = device.map(QPointF(option.rect.topLeft()));
    if (ratio != std::round(ratio) || device.type() > QTransform::TxScale || device.m11() != ratio || device.m22() != ratio
        || corner.x() != std::round(corner.x()) || corner.y() != std::round(corner.y()))
        return std::nullopt;
    InvestorRowPictures::Look look;
    look.size = option.rect.size();
    look.hovered = option.state & QStyle::State_MouseOver;
    look.adding = m_screen->isAdding(id);
    look.expanded = m_screen->isRowExpanded(id);
    look.background = background.color().rgba();
    look.pixelRatio = ratio;
    return look;
}

InvestorRowPictures::Picture AngelInvestorRowDelegate::drawPicture(int row, const InvestorRowPictures::Look &look) const
{
    InvestorRowPictures::Picture picture;
    picture.look = look;
    picture.pixmap = QPixmap(look.size * look.pixelRatio);
    picture.pixmap.setDevicePixelRatio(look.pixelRatio);
    picture.pixmap.fill(QColor::fromRgba(look.background));
    const InvestorRowCells cells = m_screen->cellsFor(row);
    const InvestorRowGeometry geometry = InvestorRowGeometry::layout(cells, look.expanded, m_fonts, QRectF(QPointF(0, 0), QSizeF(look.size)));
    QPainter painter(&picture.pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintStill(painter, cells, geometry, look.hovered, look.adding);
    painter.end();
    picture.cards = cardsOf(cells, geometry);
    return picture;
}

void AngelInvestorRowDelegate::paintCardFromPicture(QPainter &painter, const QRectF &card, const InvestorRowPictures::Look &look) const
{
    // The card stands on the row's plain background, the hover's included, and every card moves
    // in step: the same picture in every row, its still layer drawn once an aspect and its moving
    // one once a frame.
    const QRect area = cardArea(card);
    InvestorRowPictures::FrameLook frameLook;
    InvestorRowPictures::CardLook &cardLook = frameLook.card;
    cardLook.size = card.size();
    cardLook.offset = card.topLeft() - QPointF(area.topLeft());
    cardLook.aspect = GlobalProcessingAnimation::shared().currentAspectIndex();
    cardLook.background = look.hovered ? Palette::lightGray().rgba() : look.background;
    cardLook.pixelRatio = look.pixelRatio;
    frameLook.elapsedMs = m_frameMs.value_or(AnimationClock::shared().elapsedMs());
    const QPixmap *frame = m_pictures.findFrame(frameLook);
    if (!frame) {
        const QPixmap *still = m_pictures.findCard(cardLook);
        if (!still)
            still = &m_pictures.keepCard(cardLook, drawCardPicture(cardLook, area.size()));
        frame = &m_pictures.keepFrame(frameLook, drawFramePicture(frameLook, *still));
    }
    painter.drawPixmap(area.topLeft(), *frame);
}

QPixmap AngelInvestorRowDelegate::drawFramePicture(const InvestorRowPictures::FrameLook &look, const QPixmap &still) const
{
    QPixmap pixmap = still.copy();
    QPainter painter(&pixmap);
    MinimalProcessingView::paintMotion(painter, QRectF(look.card.offset, look.card.size), GlobalProcessingAnimation::shared(), look.elapsedMs);
    painter.end();
    return pixmap;
}

QPixmap AngelInvestorRowDelegate::drawCardPicture(const InvestorRowPictures::CardLook &look, const QSize &size) const
{
    QPixmap pixmap(size * look.pixelRatio);
    pixmap.setDevicePixelRatio(look.pixelRatio);
    pixmap.fill(QColor::fromRgba(look.background));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    MinimalProcessingView::paintStill(painter, QRectF(look.offset, look.size), GlobalProcessingAnimation::shared(), m_fonts.body);
    painter.end();
    return pixmap;
}

QList<QRectF> AngelInvestorRowDelegate::cardsOf(const InvestorRowCells &cells, const InvestorRowGeometry &geometry)
{
    QList<QRectF> cards;
    if (cells.fit == InvestorRowCells::Fit::Animation)
        cards.append(geometry.fit);
    if (cells.reasoning == InvestorRowCells::Reasoning::Animation)
        cards.append(geometry.reasoning);
    return cards;
}

QRect AngelInvestorRowDelegate::cardArea(const QRectF &card)
{
    // The shadow reaches 4 points to the sides and 8 below; a pixel more for its antialiasing.
    return card.adjusted(-5, -1, 5, 9).toAlignedRect();
}

void AngelInvestorRowDelegate::paintStill(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry, bool hovered,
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
        InvestorFitIndicatorView::paint(painter, badge, cells.fitScore, m_fonts.body);
        break;
    }
    case InvestorRowCells::Fit::Animation:
        // The matching card goes over the row's picture on every frame.
        break;
    }
}

void AngelInvestorRowDelegate::paintReasoningCell(QPainter &painter, const InvestorRowCells &cells, const InvestorRowGeometry &geometry) const
{
    const QRectF &cell = geometry.reasoning;
    switch (cells.reasoning) {
    case InvestorRowCells::Reasoning::Animation:
    case InvestorRowCells::Reasoning::Empty:
        return;
    case InvestorRowCells::Reasoning::NoReasoning:
        paintCentredText(painter, cell, QStringLiteral("No reasoning provided"), SystemColors::gray(0.8));
        return;
    case InvestorRowCells::Reasoning::Text:
        break;
    }
    const QColor dark = AngelInvestorRowColors::dark();
    if (!geometry.expanded || cells.reasoningRows.isEmpty()) {
        WrappedText::draw(painter, cell, cells.reasoningText, m_fonts.body, dark, geometry.reasoningLines);
    } else {
        const QString bullet(QChar(0x2022));
        const double bulletWidth = InvestorRowGeometry::bulletWidth(m_fonts.body);
        double top = cell.top();
        for (const ReasoningLine &row : cells.reasoningRows) {
            const double indent = row.isBullet ? bulletWidth : 0;
            const double height = WrappedText::height(row.text, m_fonts.body, cell.width() - indent, 0);
            if (row.isBullet)
                WrappedText::draw(painter, QRectF(cell.left(), top, bulletWidth, height), bullet, m_fonts.body, dark, 1);
            WrappedText::draw(painter, QRectF(cell.left() + indent, top, cell.width() - indent, height), row.text, m_fonts.body, dark, 0);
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
