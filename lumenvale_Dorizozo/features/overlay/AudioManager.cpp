#include "features/overlay/AudioManager.h"

void AudioManager::checkPermissionStatus()
{
    // Nothing on Linux grants or refuses the microphone to an application.
    m_permissionStatus = AudioPermissionStatus::Undetermined;
    m_hasPermission = false;
    Q_EMIT changed();
}

QCoro::Task<> AudioManager::requestPermission()
{
    m_hasPermission = false;
    m_permissionStatus = AudioPermissionStatus::Denied;
    m_errorMessage = QStringLiteral("Microphone access is required for voice chat functionality.");
    Q_EMIT changed();
    co_return;
}
