#include "features/outreach/InvestorCardDelegate.h"

#include "features/outreach/BoardCardList.h"
#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/BoardPhotoCache.h"
#include "features/outreach/OutreachAddresses.h"
#include "models/Palette.h"
#include "ui/Icons.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int cardPaddingX = 14;
constexpr int cardPaddingY = 16;
constexpr int photoSize = 48;
constexpr int linkSize = 14;
constexpr int avatarFrame = 40;

QFont cardFont(const QFont &base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

const BoardColumnModel *boardModelOf(const QModelIndex &index)
{
    return qobject_cast<const BoardColumnModel *>(index.model());
}

int textColumnHeight(const InvestorProfile &investor)
{
    int height = QFontMetrics(cardFont({}, 16, QFont::DemiBold)).height() + 4 + QFontMetrics(cardFont({}, 14)).height();
    if (investor.location)
        height += 4 + QFontMetrics(cardFont({}, 13)).height();
    return height;
}

} // namespace

InvestorCardDelegate::InvestorCardDelegate(BoardPhotoCache *photos, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_photos(photos)
    , m_openLink([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

int InvestorCardDelegate::cardHeight(const InvestorProfile &investor)
{
    return cardPaddingY + std::max(photoSize, textColumnHeight(investor)) + 12 + avatarFrame + cardPaddingY;
}

QSize InvestorCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const BoardColumnModel *model = boardModelOf(index);
    if (!model)
        return {cardWidth, 100};
    return {cardWidth, cardHeight(model->investorAt(index.row())) + cardSpacing};
}

QRect InvestorCardDelegate::cardRect(const QRect &itemRect)
{
    const int x = itemRect.x() + std::max(0, (itemRect.width() - cardWidth) / 2);
    return {x, itemRect.y() + cardSpacing / 2, std::min(cardWidth, itemRect.width()), itemRect.height() - cardSpacing};
}

QRect InvestorCardDelegate::linkRect(const QRect &card, const InvestorProfile &investor, const QFont &font)
{
    const QFont nameFont = cardFont(font, 16, QFont::DemiBold);
    const QFontMetrics metrics(nameFont);
    const int textLeft = card.left() + cardPaddingX + photoSize + 12;
    const int textWidth = card.right() - cardPaddingX - textLeft - linkSize - 6;
    const int nameWidth = std::min(metrics.horizontalAdvance(investor.name), textWidth);
    const int top = card.top() + cardPaddingY + std::max(0, (photoSize - textColumnHeight(investor)) / 2);
    return {textLeft + nameWidth + 6, top + (metrics.height() - linkSize) / 2, linkSize, linkSize};
}

void InvestorCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const BoardColumnModel *model = boardModelOf(index);
    if (!model)
        return;
    const InvestorProfile &investor = model->investorAt(index.row());
    const auto *list = qobject_cast<const BoardCardList *>(option.widget);
    const bool dragging = list && list->draggingRow() == index.row();
    const bool targeted = list && list->targetRow() == index.row();
    const QRect card = cardRect(option.rect).translated(0, targeted ? BoardCardList::targetShift : 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (dragging) {
        // Picked up: dimmed and a little larger around its centre, on a deeper shadow.
        painter->setOpacity(0.5);
        painter->translate(QRectF(card).center());
        painter->scale(1.02, 1.02);
        painter->translate(-QRectF(card).center());
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(outline.translated(0, dragging ? 8 : 4), Palette::withOpacity(Palette::coolGray(), dragging ? 0.3 : 0.2));
    painter->fillPath(outline, Palette::pureWhite());
    painter->setPen(QPen(Palette::coolGray(), 1));
    painter->drawPath(outline);
    const int top = card.top() + cardPaddingY;
    paintPhoto(painter, QRect(card.left() + cardPaddingX, top, photoSize, photoSize), investor);
    paintTexts(painter, card, investor, option.font);
    paintStatusRow(painter, card, investor, option.font);
    painter->restore();
}

void InvestorCardDelegate::paintPhoto(QPainter *painter, const QRect &area, const InvestorProfile &investor) const
{
    const QUrl url = OutreachAddresses::cardPhoto(investor.profileUrl, investor.raw_apollo_people_data, investor.raw_apollo_company_data);
    const QImage photo = m_photos ? m_photos->image(url) : QImage();
    if (photo.isNull()) {
        painter->drawPixmap(area, Icons::pixmap(QStringLiteral("person.circle.fill"), area.size(), Palette::coolGray(), painter->device()->devicePixelRatioF()));
        return;
    }
    QPainterPath circle;
    circle.addEllipse(QRectF(area));
    painter->save();
    painter->setClipPath(circle);
    const QImage scaled = photo.scaled(area.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter->drawImage(area, scaled, QRect((scaled.width() - area.width()) / 2, (scaled.height() - area.height()) / 2, area.width(), area.height()));
    painter->restore();
}

void InvestorCardDelegate::paintTexts(QPainter *painter, const QRect &card, const InvestorProfile &investor, const QFont &base) const
{
    const int textLeft = card.left() + cardPaddingX + photoSize + 12;
    const int textWidth = card.right() - cardPaddingX - textLeft;
    int y = card.top() + cardPaddingY + std::max(0, (photoSize - textColumnHeight(investor)) / 2);

    const QFont nameFont = cardFont(base, 16, QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const bool hasLink = !OutreachAddresses::linkedIn(investor.linkedinProfileUrl).isEmpty();
    const int nameWidth = textWidth - (hasLink ? linkSize + 6 : 0);
    painter->setFont(nameFont);
    painter->setPen(Palette::inkBlack());
    painter->drawText(QRect(textLeft, y, nameWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(investor.name, Qt::ElideRight, nameWidth));
    if (hasLink) {
        const QRect link = linkRect(card, investor, base);
        painter->drawPixmap(link, Icons::pixmap(QStringLiteral("linkedin-icon"), link.size(), Palette::accentOrange(),
                                                painter->device()->devicePixelRatioF()));
    }
    y += nameMetrics.height() + 4;

    const QFont positionFont = cardFont(base, 14);
    const QFontMetrics positionMetrics(positionFont);
    painter->setFont(positionFont);
    painter->setPen(Palette::steelGray());
    if (const std::optional<QString> position = BoardColumns::displayPosition(investor)) {
        painter->drawText(QRect(textLeft, y, textWidth, positionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          positionMetrics.elidedText(*position, Qt::ElideRight, textWidth));
    }
    y += positionMetrics.height() + 4;
    if (investor.location) {
        const QFont locationFont = cardFont(base, 13);
        const QFontMetrics locationMetrics(locationFont);
        painter->setFont(locationFont);
        painter->drawText(QRect(textLeft, y, textWidth, locationMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          locationMetrics.elidedText(*investor.location, Qt::ElideRight, textWidth));
    }
}

void InvestorCardDelegate::paintStatusRow(QPainter *painter, const QRect &card, const InvestorProfile &investor, const QFont &base) const
{
    const int rowTop = card.bottom() - cardPaddingY - avatarFrame;
    const int centreY = rowTop + avatarFrame / 2;
    const int left = card.left() + cardPaddingX;
    if (const std::optional<BoardColumns::CardTag> tag = BoardColumns::cardTag(investor)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(tag->color);
        painter->drawEllipse(QRectF(left, centreY - 4, 8, 8));
        const QFont statusFont = cardFont(base, 13);
        painter->setFont(statusFont);
        painter->setPen(Palette::steelGray());
        const int textLeft = left + 14;
        const int textWidth = card.right() - cardPaddingX - avatarFrame - 8 - textLeft;
        painter->drawText(QRect(textLeft, rowTop, textWidth, avatarFrame), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(statusFont).elidedText(tag->text, Qt::ElideRight, textWidth));
    }

    // Three overlapping placeholder avatars, back to front.
    const int frameLeft = card.right() - cardPaddingX - avatarFrame;
    const QPixmap person = Icons::pixmap(QStringLiteral("person.circle.fill"), QSize(20, 20), Palette::withOpacity(Palette::coolGray(), 0.5),
                                         painter->device()->devicePixelRatioF());
    for (int offset : {16, 8, 0}) {
        const QRectF avatar(frameLeft + 2 + offset, centreY - 10, 20, 20);
        painter->setPen(QPen(Palette::withOpacity(Palette::coolGray(), 0.3), 0.5));
        painter->setBrush(Palette::withOpacity(Palette::pureWhite(), 0.7));
        painter->drawEllipse(avatar);
        painter->drawPixmap(avatar.toRect(), person);
    }
}

bool InvestorCardDelegate::openLinkAt(const QRect &itemRect, const InvestorProfile &investor, const QFont &font, const QPoint &point) const
{
    const QUrl link = OutreachAddresses::linkedIn(investor.linkedinProfileUrl);
    if (link.isEmpty() || !linkRect(cardRect(itemRect), investor, font).contains(point))
        return false;
    m_openLink(link);
    return true;
}
