// The account session's embedded backend stopped, as when the app cannot reach it, until
// restart() or the end of the scope starts it again on the same port and data folder.
#pragma once

#include "EmbeddedBackend.h"
#include "platform/AppSettings.h"
#include "services/auth/AuthService.h"

#include <QtGlobal>

#include <utility>

class StoppedBackend
{
public:
    StoppedBackend()
        : m_port(AuthService::shared().embeddedBackend()->port())
    {
        AuthService::shared().embeddedBackend()->stop();
    }
    ~StoppedBackend() { restart(); }
    StoppedBackend(const StoppedBackend &) = delete;
    StoppedBackend &operator=(const StoppedBackend &) = delete;

    // False when the backend could not listen again.
    bool restart()
    {
        if (m_port == 0)
            return true;
        const quint16 port = std::exchange(m_port, 0);
        return AuthService::shared().embeddedBackend()->start(AppSettings::shared().dataDirectory(), port);
    }

private:
    quint16 m_port;
};
