// The main window's content once a user is signed in: the sidebar beside the detail area that
// shows the screen the selection names, plus the onboarding and new-password sheets that the
// account session asks for, and a notice above the detail area while the founder's profile
// could not be loaded.
#pragma once

#include "app/ContentViewModel.h"
#include "services/session/SessionServices.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class NoticeStrip;
class OnboardingViewModel;
class ProfileLoadNoticeViewModel;
class QSplitter;
class QVBoxLayout;
class SheetPresenter;
class SidebarView;

class ContentView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{800, 500};

    // The screens and the runs they start work with these services while the view lives; the
    // application's own fill what the set leaves empty.
    explicit ContentView(const SessionServices &services = {}, QWidget *parent = nullptr);
    // The screens go while the view's services are still installed.
    ~ContentView() override;

    ContentViewModel *viewModel() const { return m_viewModel; }
    SidebarView *sidebar() const { return m_sidebar; }
    QWidget *detailWidget() const { return m_detail; }
    // The name of the screen in the detail area, as the guided tour knows it.
    QString shownScreenName() const { return m_shownScreenName; }
    // The application is quitting: a research run under way is ended by it, and the window says
    // so, and what is kept, while the run stops.
    void showQuitting();
    static QString researchStopsOnQuitText();

Q_SIGNALS:
    // A screen was put into the detail area (not repeated while it stays there).
    void screenAppeared(const QString &tourName);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshDetail();
    QWidget *buildScreen(const ContentViewModel::DetailChoice &choice);
    void bindSheets();
    void applySidebarVisibility(bool visible);
    void buildProfileNotice();
    void refreshProfileNotice();
    void buildOnboardingNotice(QVBoxLayout *row);
    void showOnboardingFailure(const QString &message);
    void buildQuitNotice(QVBoxLayout *row);
    // Says that typing kept for this account could not be read and where its file was put.
    void buildKeptTypingNotice(QVBoxLayout *row);
    OnboardingViewModel *onboardingModel();

    // Installed first, so that every screen built below works with the view's services.
    std::unique_ptr<SessionServicesScope> m_services;
    ContentViewModel *m_viewModel;
    QSplitter *m_splitter;
    SidebarView *m_sidebar;
    QWidget *m_detailArea;
    QVBoxLayout *m_detailLayout;
    QWidget *m_detail = nullptr;
    QString m_shownScreenName;
    bool m_hasShownScreen = false;
    SheetPresenter *m_onboardingSheet = nullptr;
    SheetPresenter *m_newPasswordSheet = nullptr;
    ProfileLoadNoticeViewModel *m_profileNoticeModel = nullptr;
    NoticeStrip *m_profileNotice = nullptr;
    // An onboarding completion that failed after its sheet was closed.
    NoticeStrip *m_onboardingNotice = nullptr;
    NoticeStrip *m_quitNotice = nullptr;
    // The onboarding's answers and chosen deck, kept across its sheets until it completes.
    QPointer<OnboardingViewModel> m_onboardingModel;
};
