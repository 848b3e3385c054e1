#include "RenderShots.h"
#include "platform/Clock.h"
#include "support/RunTask.h"
#include "ui/LogCardList.h"
#include "ui/LogsView.h"
#include "ui/PillButton.h"
#include "ui/ToggleSwitch.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LogsViewTest : public ::testing::Test
{
protected:
    void TearDown() override { Clock::setFixedNow(std::nullopt); }

    static void settle(LogsView &view)
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
    }

    static void chooseLevel(LogsView &view, const QString &level)
    {
        auto *picker = view.findChild<QComboBox *>(QStringLiteral("levelPicker"));
        const int index = picker->findText(level);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    static QWidget *currentPage(LogsView &view) { return view.findChild<QStackedWidget *>(QStringLiteral("logsContent"))->currentWidget(); }
};

TEST_F(LogsViewTest, FirstDisplayShowsTheStoreAndItsOwnLineNewestFirst)
{
    LogsView view;
    view.resize(760, 460);
    view.show();
    settle(view);
    QStringList messages;
    for (const LogsViewModel::LogEntry &entry : view.filteredLogs())
        messages.append(entry.message);
    const qsizetype appeared = messages.indexOf(QStringLiteral("LogsView appeared"));
    const qsizetype initialised = messages.indexOf(QStringLiteral("Log manager initialized"));
    ASSERT_GE(appeared, 0);
    ASSERT_GE(initialised, 0);
    EXPECT_LT(appeared, initialised);
    EXPECT_EQ(currentPage(view)->objectName(), QStringLiteral("logsList"));
    saveShot(&view, QStringLiteral("logs_view_list"));
}

TEST_F(LogsViewTest, NoMatchShowsTheEmptyTextAndDisablesCopying)
{
    LogsView view;
    view.show();
    settle(view);
    Clock::setFixedNow(QDateTime::currentDateTimeUtc().addDays(1));
    auto *range = view.findChild<QComboBox *>(QStringLiteral("timeRangePicker"));
    range->setCurrentIndex(0);
    chooseLevel(view, QStringLiteral("error"));
    settle(view);
    EXPECT_EQ(view.timeRange(), 5);
    EXPECT_EQ(view.selectedLogLevel(), std::optional<QString>(QStringLiteral("error")));
    EXPECT_TRUE(view.filteredLogs().isEmpty());
    EXPECT_EQ(currentPage(view)->objectName(), QStringLiteral("logsEmptyLabel"));
    EXPECT_FALSE(view.findChild<PillButton *>(QStringLiteral("copyForAIButton"))->isEnabled());
    saveShot(&view, QStringLiteral("logs_view_empty"));

    view.findChild<ToggleSwitch *>(QStringLiteral("rawTextSwitch"))->click();
    EXPECT_FALSE(view.findChild<PillButton *>(QStringLiteral("copyAllButton"))->isEnabled()) << "nothing formatted yet";
}

TEST_F(LogsViewTest, ShowsAHundredCardsButCopiesEveryMatchingLine)
{
    LogsView view;
    view.resize(760, 460);
    view.show();
    settle(view);
    const QString category = QStringLiteral("Bulk") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    for (int i = 0; i < 150; ++i)
        LogsViewModel::shared().addLog(QStringLiteral("warning"), category, QStringLiteral("retry %1").arg(i),
                                       LogsViewModel::bundleIdentifier());
    chooseLevel(view, QStringLiteral("warning"));
    settle(view);
    int bulk = 0;
    for (const LogsViewModel::LogEntry &entry : view.filteredLogs())
        bulk += entry.category == category ? 1 : 0;
    EXPECT_EQ(bulk, 150);
    EXPECT_EQ(view.findChild<QListView *>(QStringLiteral("logsList"))->model()->rowCount(), LogsView::maxCards);

    QTest::mouseClick(view.findChild<PillButton *>(QStringLiteral("copyForAIButton")), Qt::LeftButton);
    EXPECT_TRUE(view.showRawLogs());
    const QString text = view.formattedLogsText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("```log\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("```")));
    EXPECT_EQ(text.count(QStringLiteral("[warning] %1: retry ").arg(category)), 150);
    EXPECT_LT(text.indexOf(QStringLiteral("retry 149")), text.indexOf(QStringLiteral("retry 0\n")));
    EXPECT_EQ(currentPage(view)->objectName(), QString()) << "the raw page";
    EXPECT_EQ(view.findChild<QPlainTextEdit *>(QStringLiteral("logsRawText"))->toPlainText(), text);
    saveShot(&view, QStringLiteral("logs_view_raw"));

    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::mouseClick(view.findChild<PillButton *>(QStringLiteral("copyAllButton")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST_F(LogsViewTest, FormatsOneLinePerEntryInsideAFence)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
    const LogsViewModel::LogEntry entry{QUuid::createUuid(), local, QStringLiteral("warning"), QStringLiteral("PythonBridge"),
                                        QStringLiteral("Retry"), LogsViewModel::bundleIdentifier()};
    EXPECT_EQ(LogsView::formatLogs({entry}), QStringLiteral("```log\n2024-03-05 14:07:09 [warning] PythonBridge: Retry\n```"));
    EXPECT_EQ(LogsView::formatLogs({}), QStringLiteral("```log\n```"));
}

TEST_F(LogsViewTest, KnownLevelsHaveTheirColoursAndOthersShareOne)
{
    EXPECT_NE(LogCardDelegate::levelColor(QStringLiteral("error")), LogCardDelegate::levelColor(QStringLiteral("info")));
    EXPECT_EQ(LogCardDelegate::levelColor(QStringLiteral("Error")), LogCardDelegate::levelColor(QStringLiteral("notice")));
    EXPECT_NE(LogCardDelegate::levelColor(QStringLiteral("Error")), LogCardDelegate::levelColor(QStringLiteral("error")));
}

} // namespace
