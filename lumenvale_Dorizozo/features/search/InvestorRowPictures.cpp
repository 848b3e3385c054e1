#include "features/search/InvestorRowPictures.h"

#include <algorithm>

namespace InvestorRowPicturesCost {
qint64 devicePixelsOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height();
}
} // namespace InvestorRowPicturesCost

const InvestorRowPictures::Picture *InvestorRowPictures::find(const QUuid &investorId, const Look &look)
{
    const Picture *picture = m_pictures.object(investorId);
    return picture && picture->look == look ? picture : nullptr;
}

const InvestorRowPictures::Picture *InvestorRowPictures::anyLook(const QUuid &investorId)
{
    return m_pictures.object(investorId);
}

void InvestorRowPictures::keep(const QUuid &investorId, Picture picture)
{
    const qint64 cost = InvestorRowPicturesCost::devicePixelsOf(picture.pixmap);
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
    const auto found = std::find_if(m_cards.cbegin(), m_cards.cend(), [&look](const auto &card) { return card.first == look; });
    return found == m_cards.cend() ? nullptr : &found->second;
}

const QPixmap &InvestorRowPictures::keepCard(const CardLook &look, QPixmap pixmap)
{
    m_cards.removeIf([&look](const auto &card) { return card.first.aspect != look.aspect; });
    m_cards.append({look, std::move(pixmap)});
    return m_cards.constLast().second;
}
