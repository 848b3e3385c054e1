// The settings window: a dimmed backdrop over the main window with a 900 by 700 panel that
// shows the menu or one section page between a header (version, update check, drag handle,
// close, and the line that says closing saves) and a strip with the system-log lock button; and
// the store's error alert. Closing it saves unsaved edits first; a failed save keeps it open.
#pragma once

#include "features/settings/SettingsSection.h"
#include "ui/SheetPresenter.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ProfileWindowViewModel;
class QLabel;
class QToolButton;
class QVBoxLayout;
class WindowFrameKeeper;

class ProfileView : public QWidget, public SheetCloseGuard
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 900;
    static constexpr int panelHeight = 700;
    static constexpr int panelCornerRadius = 18;
    static constexpr int lockButtonInset = 20;
    // How long "Saved" stays in the header before a window closed with edits goes.
    static constexpr int savedNoticeMs = 900;

    explicit ProfileView(std::optional<SettingsSection> initialSection = std::nullopt, QWidget *parent = nullptr);
    ~ProfileView() override;

    ProfileWindowViewModel *viewModel() const { return m_viewModel; }
    QWidget *panel() const { return m_panel; }
    QWidget *currentPage() const { return m_page; }
    SheetPresenter *systemLogsSheet() const { return m_systemLogsSheet; }
    SheetPresenter *permissionsSheet() const { return m_permissionsSheet; }

    // What the header says until the window closes: that closing it saves the edits.
    static QString saveHintText();
    // The close button and the backdrop: saves unsaved edits, says "Saved", then closes.
    void requestClose();

    bool sheetCloseRequested() override;
    void sheetClosingFromOutside() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void showPage();
    void showErrorAlert(bool shown);
    // A failed save said; while the window closes, the founder may close it without saving.
    QCoro::Task<> askAboutFailedSave();
    QCoro::Task<> closeAfterSave();
    void showSaveState(const QString &words);

    ProfileWindowViewModel *m_viewModel;
    WindowFrameKeeper *m_frameKeeper;
    QWidget *m_panel;
    QVBoxLayout *m_panelLayout;
    QWidget *m_page = nullptr;
    QToolButton *m_lockButton;
    QLabel *m_saveHint = nullptr;
    QLabel *m_saveState = nullptr;
    SheetPresenter *m_systemLogsSheet;
    SheetPresenter *m_permissionsSheet;
    bool m_closed = false;
    bool m_askingAboutFailedSave = false;
};
