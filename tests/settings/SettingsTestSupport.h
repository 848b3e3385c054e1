// What the settings tests share: the signed-in founder of the profile tests, the settings
// window in its sheet over a host window, and a backend that can be stopped and started again.
#pragma once

#include "ProfileStoreFixture.h"

#include "features/settings/ProfileView.h"
#include "ui/SheetPresenter.h"

#include <QWidget>

class QLineEdit;

#include <memory>

class SettingsWindowFixture : public ProfileStoreFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the settings sheet and waits until its profile is loaded.
    ProfileView *openWindow();
    // Waits until the sheet has closed and its content is gone.
    bool waitUntilClosed();
    ProfileViewModel *store(ProfileView *view) const;
    // A page's one-line field by its caption.
    static QLineEdit *fieldNamed(QWidget *page, const QString &caption);

    void stopBackend();
    void startBackend();

    std::unique_ptr<QWidget> m_host;
    SheetPresenter *m_sheet = nullptr;

private:
    quint16 m_stoppedPort = 0;
};
