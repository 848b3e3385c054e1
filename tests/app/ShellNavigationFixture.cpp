/*
 * Drives a real shell window by the object names of its widgets and checks what it shows.
 * showShell() comes before the helpers that read the shell, because they dereference it without a
 * null check. A failed ASSERT leaves just the helper it stands in, so helpers built on others wrap
 * the calls in ASSERT_NO_FATAL_FAILURE to stop as well. The waits run events, which also lets the
 * sampling timer fire while a test waits.
 */
#include "ShellNavigationFixture.h"

#include "app/SidebarRow.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

void ShellNavigationFixture::showShell(const SessionServices &services)
{
    // The services are in place before the shell is built over them. Call closeShell() before
    // showing a second shell: this assignment builds the new scope before it destroys the old one.
    sessionScope = std::make_unique<SessionServicesScope>(services);
    AuthService::shared().setShowOnboarding(false);
    shell = std::make_unique<ContentView>(services);
    shell->resize(1400, 900);
    shell->show();
}

void ShellNavigationFixture::closeShell()
{
    // The order matters: the shell goes first, then the deletions it left pending run while the
    // services are still installed, and the scope ends last.
    shell.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sessionScope.reset();
}

void ShellNavigationFixture::open(const QString &row)
{
    ASSERT_NO_FATAL_FAILURE(clickSidebarRow(row));
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(row));
}

void ShellNavigationFixture::clickSidebarRow(const QString &row)
{
    auto *sidebarRow = shell->findChild<SidebarRow *>(QStringLiteral("sidebarRow_") + row);
    ASSERT_NE(sidebarRow, nullptr) << row.toStdString();
    QTest::mouseClick(sidebarRow, Qt::LeftButton);
}

void ShellNavigationFixture::waitUntilShown(const QString &row)
{
    ASSERT_TRUE(waitFor([&] { return shell->shownScreenName() == row; })) << row.toStdString();
    // The screen left is deleted as the application's event loop would delete it; spinning
    // events outside a loop never does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitFor([&] { return shell->detailWidget()->isVisible(); })) << row.toStdString() << " is shown";
}

void ShellNavigationFixture::lookAway(const QString &awayRow)
{
    ASSERT_NO_FATAL_FAILURE(open(awayRow));
    // Compared by pointer below, since a screen rebuilt under the same name would pass the name
    // check alone.
    QWidget *away = shell->detailWidget();
    shell->showMinimized();
    QCoreApplication::processEvents();
    shell->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(shell->detailWidget(), away) << "a minimise is not navigation; shown: " << shell->shownScreenName().toStdString();
    EXPECT_EQ(shell->shownScreenName(), awayRow);
}

void ShellNavigationFixture::lookAwayAndBack(const QString &awayRow, const QString &homeRow)
{
    ASSERT_NO_FATAL_FAILURE(lookAway(awayRow));
    ASSERT_NO_FATAL_FAILURE(open(homeRow));
}

void ShellNavigationFixture::click(QWidget *where, const QString &name)
{
    auto *button = where ? where->findChild<QAbstractButton *>(name) : nullptr;
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

bool ShellNavigationFixture::visible(QWidget *where, const QString &name)
{
    auto *widget = where ? where->findChild<QWidget *>(name) : nullptr;
    return widget && widget->isVisible();
}

QString ShellNavigationFixture::buttonText(QWidget *where, const QString &name)
{
    // A missing button and a button without text both give an empty string, and a hidden button
    // still gives its text, unlike in shownText().
    auto *button = where ? where->findChild<QAbstractButton *>(name) : nullptr;
    return button ? button->text() : QString();
}

QString ShellNavigationFixture::labelText(QWidget *where, const QString &name)
{
    auto *label = where ? where->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

QString ShellNavigationFixture::shownText(const QString &name) const
{
    QWidget *screen = shell->detailWidget();
    auto *widget = screen ? screen->findChild<QWidget *>(name) : nullptr;
    if (!widget || !widget->isVisible())
        return {};
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return {};
}

void ShellNavigationFixture::watchChildren(std::function<QList<QProcess *>()> running)
{
    m_runningChildren = std::move(running);
    // The shell owns the timer, so the watch needs a shown shell and ends when closeShell()
    // destroys it.
    auto *sampler = new QTimer(shell.get());
    QObject::connect(sampler, &QTimer::timeout, [this] { sampleChildren(); });
    sampler->start(5);
}

bool ShellNavigationFixture::sampleChildren()
{
    if (!m_runningChildren)
        return false;
    const QList<QProcess *> now = m_runningChildren();
    // Samples of 1, 2 and 1 processes leave 2 here, while the set of process ids counts a process
    // seen in several samples once.
    mostAtOnce = std::max<qsizetype>(mostAtOnce, now.size());
    for (QProcess *child : now)
        children.insert(child->processId());
    return !now.isEmpty();
}

// The watch goes on, so a process still running is counted again at the next sample.
void ShellNavigationFixture::forgetChildren()
{
    children.clear();
    mostAtOnce = 0;
}
