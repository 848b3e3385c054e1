// The logic of the settings window: it owns the window's profile store (over the session's profile
// document, which the campaign screen edits too), the selected page, the flags of its sheets and
// the system-log latch, loads the profile on every showing and saves unsaved edits however the
// window closes.
#pragma once

#include "features/profile/store/ProfileViewModel.h"
#include "features/settings/SettingsSection.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ProfileWindowViewModel : public QObject
{
    Q_OBJECT
public:
    static const QString linkedinHelpText;

    explicit ProfileWindowViewModel(std::optional<SettingsSection> initialSection = std::nullopt, QObject *parent = nullptr);
    ~ProfileWindowViewModel() override;

    ProfileViewModel *store() const { return m_store; }

    std::optional<SettingsSection> selectedSection() const { return m_selectedSection; }
    void setSelectedSection(std::optional<SettingsSection> section);

    // Logs the screen view, opens the initial page, then reloads the profile from the backend.
    QCoro::Task<> appear();
    // Reads the founder's profile again, as the profile page's Retry and a page shown with none.
    QCoro::Task<> reloadProfile();

    // The store holds a profile with edits that are not yet written.
    bool needsSave() const;
    // A close by the user: saves first when needed. True when the window may close; false keeps
    // it open with the store's error and the edits.
    QCoro::Task<bool> closeByUser();
    bool isClosing() const { return m_isClosing; }
    // The window closes from outside: a needed save starts and outlives this model; a part changed
    // elsewhere too stays unsaved, as nobody is asked.
    void closeFromOutside();

    bool showingSystemLogsPopup() const { return m_showingSystemLogsPopup; }
    void setShowingSystemLogsPopup(bool showing);
    QString logsPassword() const { return m_logsPassword; }
    void setLogsPassword(const QString &code);
    bool logsUnlocked() const { return m_logsUnlocked; }
    // The access code setting holds a code; without one the logs stay locked.
    static bool logAccessConfigured();
    // Opens the logs when the typed code equals the setting exactly; clears the typed code.
    void unlockLogs();

    bool showingPasswordChangeView() const { return m_showingPasswordChangeView; }
    void setShowingPasswordChangeView(bool showing);
    bool showPermissions() const { return m_showPermissions; }
    void setShowPermissions(bool showing);

Q_SIGNALS:
    void selectedSectionChanged();
    void showingSystemLogsPopupChanged(bool showing);
    void logsPasswordChanged(const QString &code);
    void logsUnlockedChanged(bool unlocked);
    void showingPasswordChangeViewChanged(bool showing);
    void showPermissionsChanged(bool showing);

private:
    QPointer<ProfileViewModel> m_store;
    const std::optional<SettingsSection> m_initialSection;
    std::optional<SettingsSection> m_selectedSection;
    bool m_isClosing = false;
    bool m_showingSystemLogsPopup = false;
    QString m_logsPassword;
    bool m_logsUnlocked = false;
    bool m_showingPasswordChangeView = false;
    bool m_showPermissions = false;
};
