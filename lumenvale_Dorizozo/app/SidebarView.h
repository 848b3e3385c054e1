// The main window's left column: the screen entries, the sign-out button with its
// confirmation (the question about unsaved profile and campaign edits, when there are some; either
// says that a research under way stops), the settings sheet opened from the "Profile" entry and
// the feedback card.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QMessageBox;
class SheetPresenter;
class SidebarRow;
class SidebarSelection;
class SidebarViewModel;

class SidebarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 220;

    explicit SidebarView(SidebarSelection *selection, QWidget *parent = nullptr);

    SidebarViewModel *viewModel() const { return m_viewModel; }

private:
    QWidget *buildToolbar();
    void refreshHighlight();
    void confirmSignOut();
    QCoro::Task<> signOutAfterSettlingEdits();

    SidebarViewModel *m_viewModel;
    QList<SidebarRow *> m_rows;
    // A guarded pointer: the alert deletes itself on close, or goes with the sidebar's children
    // once the sidebar's own destructor has run, when nothing of the sidebar may be touched.
    QPointer<QMessageBox> m_signOutAlert;
    SheetPresenter *m_profileSheet = nullptr;
};
