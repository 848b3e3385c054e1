#include "services/session/HeldTyping.h"

#include "services/session/SessionServices.h"

HeldTyping::HeldTyping(UnsavedWork::Place place, Restore restore, Clear clear, QObject *parent)
    : QObject(parent)
    , m_home(&SessionServices::currentUnsavedWork())
    , m_place(std::move(place))
    , m_restore(std::move(restore))
    , m_clear(std::move(clear))
{
    connect(m_home, &UnsavedWork::changed, this, &HeldTyping::followHome);
    connect(m_home, &UnsavedWork::restored, this, &HeldTyping::bringBack);
}

void HeldTyping::setPlace(UnsavedWork::Place place)
{
    m_place = std::move(place);
    m_holding = m_home && m_home->holds(m_place.key);
}

void HeldTyping::hold(const QJsonValue &typed)
{
    if (!m_home)
        return;
    m_home->hold(m_place, typed);
    m_holding = m_home->holds(m_place.key);
}

void HeldTyping::release()
{
    m_holding = false;
    if (m_home)
        m_home->release(m_place.key);
}

bool HeldTyping::bringBack()
{
    if (!m_home || !m_home->holds(m_place.key))
        return false;
    const QJsonValue typed = m_home->held(m_place.key);
    m_holding = true;
    m_restore(typed);
    return true;
}

void HeldTyping::followHome()
{
    if (!m_holding || (m_home && m_home->holds(m_place.key)))
        return;
    m_holding = false;
    m_clear();
}
