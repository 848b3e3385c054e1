#include "app/ProfileLoadNoticeViewModel.h"

#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"

#include <QPointer>

ProfileLoadNoticeViewModel::ProfileLoadNoticeViewModel(QObject *parent)
    : QObject(parent)
{
    connect(&SessionServices::currentSession(), &AuthService::profileLoadErrorChanged, this, &ProfileLoadNoticeViewModel::messageChanged);
}

QString ProfileLoadNoticeViewModel::message() const
{
    return SessionServices::currentSession().profileLoadError();
}

void ProfileLoadNoticeViewModel::retry()
{
    if (m_isRetrying)
        return;
    setIsRetrying(true);
    reload();
}

QCoro::Task<> ProfileLoadNoticeViewModel::reload()
{
    QPointer<ProfileLoadNoticeViewModel> self(this);
    co_await SessionServices::currentSession().checkOnboardingStatus();
    if (self)
        self->setIsRetrying(false);
}

void ProfileLoadNoticeViewModel::setIsRetrying(bool retrying)
{
    if (m_isRetrying == retrying)
        return;
    m_isRetrying = retrying;
    Q_EMIT isRetryingChanged();
}
