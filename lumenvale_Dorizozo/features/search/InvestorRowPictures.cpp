/*
 * Holds finished pixmaps so that callers can copy them instead of drawing again. Row pictures sit
 * in a QCache keyed by investor and weighed by their pixels, while cards and frames sit in plain
 * lists searched by look. A lookup that gives null is the caller's cue to draw and hand the result
 * to the matching keep method. Pointers and references handed out lead into these containers, so
 * use them before the next change to the same container.
 */
#include "features/search/InvestorRowPictures.h"

#include <algorithm>

namespace InvestorRowPicturesParts {
// Widened before multiplying, so a large pixmap cannot overflow int. A pixmap of 1600 by 240
// device pixels costs 384000.
qint64 devicePixelsOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height();
}

template<typename LayerLook>
const QPixmap *findLayer(const QList<std::pair<LayerLook, QPixmap>> &layers, const LayerLook &look)
{
    const auto found = std::find_if(layers.cbegin(), layers.cend(), [&look](const auto &layer) { return layer.first == look; });
    return found == layers.cend() ? nullptr : &found->second;
}

// Keeps a layer after dropping those that can no longer be asked for.
template<typename LayerLook, typename Outdated>
const QPixmap &keepLayer(QList<std::pair<LayerLook, QPixmap>> &layers, const LayerLook &look, QPixmap pixmap, Outdated outdated)
{
    // An equal look is not replaced, so look it up before keeping.
    layers.removeIf([&outdated](const auto &layer) { return outdated(layer.first); });
    layers.append({look, std::move(pixmap)});
    return layers.constLast().second;
}
} // namespace InvestorRowPicturesParts

const InvestorRowPictures::Picture *InvestorRowPictures::find(const QUuid &investorId, const Look &look)
{
    // object() also marks the entry as recently used, which is why the lookups are not const.
    const Picture *picture = m_pictures.object(investorId);
    return picture && picture->look == look ? picture : nullptr;
}

const InvestorRowPictures::Picture *InvestorRowPictures::anyLook(const QUuid &investorId)
{
    return m_pictures.object(investorId);
}

void InvestorRowPictures::keep(const QUuid &investorId, Picture picture)
{
    // Measured before the move below empties the picture. The cache owns the new object and
    // deletes it on eviction.
    const qint64 cost = InvestorRowPicturesParts::devicePixelsOf(picture.pixmap);
    m_pictures.insert(investorId, new Picture(std::move(picture)), cost);
}

void InvestorRowPictures::forget(const QUuid &investorId)
{
    m_pictures.remove(investorId);
}

void InvestorRowPictures::forgetAll()
{
    m_pictures.clear();
}

void InvestorRowPictures::setCapacity(qint64 devicePixels)
{
    if (m_pictures.maxCost() != devicePixels)
        m_pictures.setMaxCost(devicePixels);
}

const QPixmap *InvestorRowPictures::findCard(const CardLook &look) const
{
    return InvestorRowPicturesParts::findLayer(m_cards, look);
}

const QPixmap &InvestorRowPictures::keepCard(const CardLook &look, QPixmap pixmap)
{
    return InvestorRowPicturesParts::keepLayer(m_cards, look, std::move(pixmap), [&look](const CardLook &kept) { return kept.aspect != look.aspect; });
}

const QPixmap *InvestorRowPictures::findFrame(const FrameLook &look) const
{
    return InvestorRowPicturesParts::findLayer(m_frames, look);
}

const QPixmap &InvestorRowPictures::keepFrame(const FrameLook &look, QPixmap pixmap)
{
    return InvestorRowPicturesParts::keepLayer(m_frames, look, std::move(pixmap),
                                              [&look](const FrameLook &kept) { return kept.elapsedMs != look.elapsedMs; });
}
