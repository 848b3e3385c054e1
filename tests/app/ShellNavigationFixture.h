// The application's shell as the navigation tests use it: a shown window over the test's session
// services, its sidebar clicked, looked away from and minimised, buttons of its screens clicked,
// and the automation processes that run meanwhile sampled. A run-navigation fixture derives from
// it next to its own test fixture.
#pragma once

#include "app/ContentView.h"
#include "services/session/SessionServices.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QProcess;
class QWidget;

class ShellNavigationFixture
{
protected:
    // Installs the services for as long as the test runs (a run may outlive the shell) and
    // shows the signed-in founder's shell over them.
    void showShell(const SessionServices &services);
    // Closes the shell, then takes the services back.
    void closeShell();

    template<typename Screen>
    Screen *shown() const
    {
        return qobject_cast<Screen *>(shell->detailWidget());
    }

    // Clicks the sidebar row and waits until its screen is shown.
    void open(const QString &row);
    // The two halves of open(): the click alone, and the wait for its screen.
    void clickSidebarRow(const QString &row);
    void waitUntilShown(const QString &row);
    // Opens another row, minimises and restores the window: the screen stays what it was.
    void lookAway(const QString &awayRow);
    // Looks away and opens the home row again.
    void lookAwayAndBack(const QString &awayRow, const QString &homeRow);

    // Clicks a visible, enabled button found by name under `where`.
    static void click(QWidget *where, const QString &name);
    static bool visible(QWidget *where, const QString &name);
    static QString buttonText(QWidget *where, const QString &name);
    static QString labelText(QWidget *where, const QString &name);
    // The words on the shown screen's label or button with this name; empty when it is hidden.
    QString shownText(const QString &name) const;

    // Samples the automation processes `running` gives while the test waits: every one that ran
    // goes to `children`, the most at one time to `mostAtOnce`.
    void watchChildren(std::function<QList<QProcess *>()> running);
    // Samples them now, as the watch does; true when one runs. A wait for a child that may end
    // soon samples in its condition, so the child it saw is counted whatever the timer did.
    bool sampleChildren();
    void forgetChildren();

    std::unique_ptr<SessionServicesScope> sessionScope;
    std::unique_ptr<ContentView> shell;
    QSet<qint64> children;
    qsizetype mostAtOnce = 0;

private:
    std::function<QList<QProcess *>()> m_runningChildren;
};
