#include "services/session/HeldTyping.h"

#include "services/session/SessionServices.h"

HeldTyping::HeldTyping(UnsavedWork::Place place, Restore restore, Clear clear, QObject *parent)
    : QObject(parent)
    , m_place(std::move(place))
    , m_restore(std::move(restore))
    , m_clear(std::move(clear))
{
    home();
}

UnsavedWork &HeldTyping::home()
{
    UnsavedWork &current = SessionServices::currentUnsavedWork();
    if (m_home == &current)
        return current;
    if (m_home)
        disconnect(m_home, nullptr, this, nullptr);
    m_home = &current;
    connect(m_home, &UnsavedWork::changed, this, &HeldTyping::followHome);
    connect(m_home, &UnsavedWork::restored, this, &HeldTyping::bringBack);
    return current;
}

void HeldTyping::setPlace(UnsavedWork::Place place)
{
    m_place = std::move(place);
    m_holding = home().holds(m_place.key);
}

void HeldTyping::hold(const QJsonValue &typed)
{
    UnsavedWork &current = home();
    current.hold(m_place, typed);
    m_holding = current.holds(m_place.key);
}

void HeldTyping::release()
{
    m_holding = false;
    home().release(m_place.key);
}

bool HeldTyping::bringBack()
{
    UnsavedWork &current = home();
    if (!current.holds(m_place.key))
        return false;
    m_holding = true;
    m_restore(current.held(m_place.key));
    return true;
}

void HeldTyping::followHome()
{
    if (!m_holding || (m_home && m_home->holds(m_place.key)))
        return;
    m_holding = false;
    m_clear();
}
