// The sidebar's logic: its fixed entries, which row the selection highlights (by the entry's
// view type, never by id), what a tap does, and the confirmed sign-out with what it stops.
#pragma once

#include "models/SidebarItem.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

class SidebarSelection;

class SidebarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showProfile READ showProfile WRITE setShowProfile NOTIFY showProfileChanged)
public:
    explicit SidebarViewModel(SidebarSelection *selection, QObject *parent = nullptr);

    const QList<SidebarItem> &items() const { return m_items; }
    // The row whose entry has the selection's view type; -1 when none has.
    int highlightedRow() const;
    void tapRow(int row);

    bool showProfile() const { return m_showProfile; }
    void setShowProfile(bool show);

    // After the user confirmed; a failure leaves the session as it was and shows nothing.
    QCoro::Task<> signOut();
    // What the sign-out question adds while a research run goes on: the run stops, and what is kept.
    static QString researchStopsOnSignOutText();
    // researchStopsOnSignOutText() while research runs; empty otherwise.
    QString signOutStopsText() const;

Q_SIGNALS:
    void highlightChanged();
    void showProfileChanged(bool show);

private:
    SidebarSelection *m_selection;
    QList<SidebarItem> m_items;
    bool m_showProfile = false;
};
