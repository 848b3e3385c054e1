#include "RenderShots.h"
#include "platform/DelayScale.h"
#include "services/infra/PopupManager.h"
#include "support/RunTask.h"
#include "ui/CardFrame.h"
#include "ui/FilterRequirementWarningView.h"
#include "ui/LoadingPopupView.h"
#include "ui/PillButton.h"
#include "ui/PythonInstallationWarningView.h"

#include <QLabel>
#include <QTest>
#include <QCoro/QCoroTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

class PopupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(900, 700);
        window.show();
    }

    void clickBackdrop(OverlayHost &popup) { QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(8, 8)); }

    template<typename T>
    T *child(QWidget &popup, const char *name)
    {
        T *found = popup.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QWidget window;
};

TEST_F(PopupsTest, TrackedPopupIsClosedWithAllOthers)
{
    DelayScale::setFactor(0.01);
    ASSERT_TRUE(waitFor([] { return !PopupManager::shared().isClosingAllPopups(); }));
    int cancels = 0;
    PythonInstallationWarningView popup(&window, [&] { ++cancels; }, {}, {});
    PopupManager::shared().trackPopup(&popup, QStringLiteral("CSVUploadView_PythonWarning"));
    popup.setPresented(true);
    EXPECT_TRUE(PopupManager::shared().registeredPopups().contains(QStringLiteral("CSVUploadView_PythonWarning")));
    PopupManager::shared().closeAllPopups(QStringLiteral("App terminating"));
    EXPECT_FALSE(popup.isPresented()) << "the flag follows the registry's close";
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(cancels, 0) << "closing from outside runs no action";
    ASSERT_TRUE(waitFor([] { return !PopupManager::shared().isClosingAllPopups(); }));
    DelayScale::setFactor(1.0);
}

TEST_F(PopupsTest, LongMessageWrapsWithinTheCardWhichGrowsInHeightOnly)
{
    FilterRequirementWarningView popup(&window);
    popup.setPresented(true);
    QCoreApplication::processEvents();
    const int heightBefore = popup.card()->height();
    auto *message = child<QLabel>(popup, "filterMessage");
    EXPECT_LE(message->width(), 320);
    message->setText(message->text().repeated(3));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(popup.card()->width(), 400);
    EXPECT_GT(popup.card()->height(), heightBefore);
}

TEST_F(PopupsTest, LoadingPopupHasNoWayToCloseItself)
{
    LoadingPopupView popup(&window);
    popup.setPresented(true);
    QCoreApplication::processEvents();
    clickBackdrop(popup);
    EXPECT_TRUE(popup.isPresented());
    EXPECT_TRUE(popup.findChildren<QPushButton *>().isEmpty());
    auto *card = qobject_cast<CardFrame *>(popup.card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->fillColor(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    saveShot(&window, QStringLiteral("popup_loading"));
}

TEST_F(PopupsTest, FilterWarningShowsBoldWordsAndClosesOnOk)
{
    FilterRequirementWarningView popup(&window);
    popup.setPresented(true);
    QCoreApplication::processEvents();
    saveShot(&window, QStringLiteral("popup_filter_required"));
    auto *message = child<QLabel>(popup, "filterMessage");
    EXPECT_EQ(message->textFormat(), Qt::MarkdownText);
    QTextDocument document;
    document.setMarkdown(message->text());
    EXPECT_FALSE(document.toPlainText().contains(QLatin1Char('*')));
    for (const QString &word : {QStringLiteral("Location"), QStringLiteral("Category")}) {
        QTextCursor cursor = document.find(word);
        ASSERT_FALSE(cursor.isNull());
        EXPECT_GE(cursor.charFormat().fontWeight(), QFont::Bold) << word.toStdString();
    }
    EXPECT_LT(document.find(QStringLiteral("select")).charFormat().fontWeight(), QFont::Bold);

    clickBackdrop(popup);
    EXPECT_TRUE(popup.isPresented());
    auto *ok = child<PillButton>(popup, "okButton");
    EXPECT_EQ(ok->width(), 150);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(popup.isPresented());
}

TEST_F(PopupsTest, PythonWarningChecksOncePerPressThenAsksTheScreen)
{
    int downloads = 0, checksAgain = 0, cancels = 0, installationChecks = 0;
    bool presentedAtCancel = true;
    PythonInstallationWarningView *popup = nullptr;
    popup = new PythonInstallationWarningView(
        &window,
        [&] {
            ++cancels;
            presentedAtCancel = popup->isPresented();
        },
        [&] { ++downloads; }, [&] { ++checksAgain; });
    popup->setInstallationCheck([&]() -> QCoro::Task<> {
        ++installationChecks;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    });
    popup->setPresented(true);
    QCoreApplication::processEvents();
    QTest::qWait(250);
    saveShot(&window, QStringLiteral("popup_python_not_found"));

    QTest::mouseClick(child<PillButton>(*popup, "downloadPythonButton"), Qt::LeftButton);
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(popup->isPresented());

    auto *check = child<PillButton>(*popup, "checkInstallationButton");
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(checksAgain, 0) << "runs only after the check finished";
    ASSERT_TRUE(waitFor([&] { return checksAgain == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(installationChecks, 1) << "the button waits while its check runs";
    EXPECT_EQ(checksAgain, 1);
    EXPECT_TRUE(popup->isPresented());

    QTest::mouseClick(child<PillButton>(*popup, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(presentedAtCancel);
    EXPECT_FALSE(popup->isPresented());
    EXPECT_TRUE(popup->isVisible()) << "fading out";
    EXPECT_TRUE(waitFor([&] { return !popup->isVisible(); }));
}

TEST_F(PopupsTest, DefaultInstallationCheckFinishesWhetherOrNotPythonExists)
{
    int checksAgain = 0;
    PythonInstallationWarningView popup(&window, {}, {}, [&] { ++checksAgain; });
    popup.setPresented(true);
    QTest::mouseClick(child<PillButton>(popup, "checkInstallationButton"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return checksAgain == 1; }, std::chrono::seconds(30)));
}

} // namespace
