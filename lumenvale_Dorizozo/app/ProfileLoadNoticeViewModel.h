// The main window's notice that the founder's profile could not be loaded: its message (the
// cause, empty while the profile is fine) and "Try again", which loads the profile row again.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class ProfileLoadNoticeViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY isRetryingChanged)
public:
    explicit ProfileLoadNoticeViewModel(QObject *parent = nullptr);

    QString message() const;
    bool isRetrying() const { return m_isRetrying; }
    // Loads the row again, as the sign-in did; a retry under way is not doubled.
    void retry();

Q_SIGNALS:
    void messageChanged();
    void isRetryingChanged();

private:
    QCoro::Task<> reload();
    void setIsRetrying(bool retrying);

    bool m_isRetrying = false;
};
