// The microphone permission for voice chat. Linux has no permission prompt for the microphone:
// the status stays undetermined, and a request is answered as refused.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class AudioManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasPermission READ hasPermission NOTIFY changed)

public:
    enum class AudioPermissionStatus { Undetermined, Granted, Denied };
    Q_ENUM(AudioPermissionStatus)

    using QObject::QObject;

    bool hasPermission() const { return m_hasPermission; }
    AudioPermissionStatus permissionStatus() const { return m_permissionStatus; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    void checkPermissionStatus();
    QCoro::Task<> requestPermission();

Q_SIGNALS:
    void changed();

private:
    bool m_hasPermission = false;
    AudioPermissionStatus m_permissionStatus = AudioPermissionStatus::Undetermined;
    std::optional<QString> m_errorMessage;
};
