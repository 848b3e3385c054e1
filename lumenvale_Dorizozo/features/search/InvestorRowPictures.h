// The drawn rows of the search table, kept between frames so that scrolling, animation ticks
// and appended pages copy them instead of laying out and drawing the texts again: one picture
// per investor of everything but its matching cards, and pictures of a card shared by every row:
// its still layer, and the whole card at one clock time, since every card moves in step. A row's
// picture is redrawn when its look differs; the table drops the pictures of rows whose data
// changed.
#pragma once

#include <QCache>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QUuid>

#include <utility>

class InvestorRowPictures
{
public:
    // What a row's picture depends on besides the row's data.
    struct Look
    {
        QSize size;
        bool hovered = false;
        bool adding = false;
        bool expanded = false;
        QRgb background = 0;
        qreal pixelRatio = 1.0;

        bool operator==(const Look &) const = default;
    };

    struct Picture
    {
        Look look;
        QPixmap pixmap;
        // The matching cards drawn over the picture on every frame, in the row's own coordinates.
        QList<QRectF> cards;
    };

    // A card's still layer over the plain background it stands on.
    struct CardLook
    {
        QSizeF size;
        // The card's corner within its picture, which starts on a whole pixel.
        QPointF offset;
        int aspect = 0;
        QRgb background = 0;
        qreal pixelRatio = 1.0;

        bool operator==(const CardLook &) const = default;
    };

    // The whole card, its moving layer drawn over the still one at one clock time.
    struct FrameLook
    {
        CardLook card;
        qint64 elapsedMs = 0;

        bool operator==(const FrameLook &) const = default;
    };

    // The investor's picture when it was drawn with this look, else null.
    const Picture *find(const QUuid &investorId, const Look &look);
    // The investor's picture whatever its look, else null.
    const Picture *anyLook(const QUuid &investorId);
    // Keeps the picture unless it alone is larger than the capacity.
    void keep(const QUuid &investorId, Picture picture);
    void forget(const QUuid &investorId);
    void forgetAll();
    int count() const { return int(m_pictures.count()); }
    // Keeps about this many device pixels of row pictures, the least recently used dropped first.
    void setCapacity(qint64 devicePixels);

    const QPixmap *findCard(const CardLook &look) const;
    // Keeps the card's picture; those of other aspects are dropped.
    const QPixmap &keepCard(const CardLook &look, QPixmap pixmap);

    const QPixmap *findFrame(const FrameLook &look) const;
    // Keeps the card's frame; those of other clock times are dropped.
    const QPixmap &keepFrame(const FrameLook &look, QPixmap pixmap);
    // The animation changed at the same clock time: the frames are drawn again.
    void forgetFrames() { m_frames.clear(); }

private:
    QCache<QUuid, Picture> m_pictures;
    QList<std::pair<CardLook, QPixmap>> m_cards;
    QList<std::pair<FrameLook, QPixmap>> m_frames;
};
