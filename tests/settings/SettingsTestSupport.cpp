#include "SettingsTestSupport.h"

#include "EmbeddedBackend.h"
#include "features/settings/ProfileWindowViewModel.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>

void SettingsWindowFixture::SetUp()
{
    DelayScale::setFactor(0.01);
    ProfileStoreFixture::SetUp();
    m_host = std::make_unique<QWidget>();
    m_host->resize(1200, 900);
    m_host->show();
    m_sheet = new SheetPresenter(QStringLiteral("SidebarView_Profile"), m_host.get(), [] { return new ProfileView; });
    m_sheet->setCoversWindow(true);
}

void SettingsWindowFixture::TearDown()
{
    startBackend();
    m_host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProfileStoreFixture::TearDown();
    DelayScale::setFactor(1.0);
}

ProfileView *SettingsWindowFixture::openWindow()
{
    m_sheet->setPresented(true);
    if (!m_sheet->dialog())
        return nullptr;
    auto *view = m_sheet->dialog()->findChild<ProfileView *>();
    if (!view || !waitFor([&] { return !store(view)->isLoading() && store(view)->profile().has_value(); }))
        return nullptr;
    return view;
}

bool SettingsWindowFixture::waitUntilClosed()
{
    return waitFor([this] { return !m_sheet->isPresented(); });
}

ProfileViewModel *SettingsWindowFixture::store(ProfileView *view) const
{
    return view->viewModel()->store();
}

QLineEdit *SettingsWindowFixture::fieldNamed(QWidget *page, const QString &caption)
{
    for (QLineEdit *input : page->findChildren<QLineEdit *>(QStringLiteral("fieldInput")))
        if (input->accessibleName() == caption)
            return input;
    return nullptr;
}

void SettingsWindowFixture::stopBackend()
{
    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    m_stoppedPort = backend->port();
    backend->stop();
}

void SettingsWindowFixture::startBackend()
{
    if (m_stoppedPort == 0)
        return;
    ASSERT_TRUE(AuthService::shared().embeddedBackend()->start(AppSettings::shared().dataDirectory(), m_stoppedPort));
    m_stoppedPort = 0;
}
