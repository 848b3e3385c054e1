// Paints one investor card of the outreach board: photo, name with its LinkedIn link, position,
// location, the outreach status dot and the three placeholder avatars. In a board list a card
// that was just picked up is dimmed and enlarged, and the card marked as drop target is drawn
// lower by the list's shift. A click on the LinkedIn mark opens the link (http and https only).
#pragma once

#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>

class BoardPhotoCache;
class BoardColumnModel;
struct InvestorProfile;

class InvestorCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 280;
    static constexpr int cardSpacing = 12;

    InvestorCardDelegate(BoardPhotoCache *photos, QObject *parent = nullptr);

    // Where links go; QDesktopServices unless replaced (tests).
    void setLinkOpener(std::function<void(const QUrl &)> opener) { m_openLink = std::move(opener); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A click at a point of an item: opens the card's LinkedIn link when the point is on its
    // mark and says whether it did.
    bool openLinkAt(const QRect &itemRect, const InvestorProfile &investor, const QFont &font, const QPoint &point) const;

    // The card's frame inside an item rectangle, and its LinkedIn mark inside the card.
    static QRect cardRect(const QRect &itemRect);
    static QRect linkRect(const QRect &card, const InvestorProfile &investor, const QFont &font);

private:
    static int cardHeight(const InvestorProfile &investor);
    void paintPhoto(QPainter *painter, const QRect &area, const InvestorProfile &investor) const;
    void paintTexts(QPainter *painter, const QRect &card, const InvestorProfile &investor, const QFont &base) const;
    void paintStatusRow(QPainter *painter, const QRect &card, const InvestorProfile &investor, const QFont &base) const;

    BoardPhotoCache *m_photos;
    std::function<void(const QUrl &)> m_openLink;
};
