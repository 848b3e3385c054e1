// The feedback form against the embedded backend: the stored row, the form closing only after
// a stored submission, and the entries kept after a refusal or a failure.
#include "SettingsTestSupport.h"

#include "features/settings/FeedbackCard.h"
#include "features/settings/FeedbackView.h"
#include "features/settings/FeedbackViewModel.h"
#include "services/auth/AuthService.h"
#include "platform/DelayScale.h"
#include "services/infra/PopupManager.h"
#include "support/SessionHelpers.h"
#include "support/RunTask.h"

#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

class FeedbackTest : public SettingsWindowFixture
{
protected:
    static QJsonArray feedbackRows()
    {
        const auto response = runTask(AuthService::shared().supabase()->from(QStringLiteral("user_feedback")).select().eq(QStringLiteral("user_id"), userId()).execute());
        return response && *response ? (*response)->rows() : QJsonArray();
    }

    static void fill(FeedbackView &form, const QString &type, int stars, const QString &text)
    {
        form.findChild<QPushButton *>(QStringLiteral("feedbackType_") + type)->click();
        form.findChild<QToolButton *>(QStringLiteral("feedbackStar_%1").arg(stars))->click();
        auto *editor = form.findChild<QPlainTextEdit *>(QStringLiteral("feedbackText"));
        editor->clear();
        QTest::keyClicks(editor, text);
    }

    // Whether the form asked to close within a few of its (shortened) close delays.
    static bool asksToClose(QSignalSpy &dismissed)
    {
        return dismissed.wait(DelayScale::scaledMs(FeedbackView::closeDelayMs) * 4 + 50);
    }
};

TEST_F(FeedbackTest, AStoredSubmissionWritesTheRowAsGivenAndClosesTheForm)
{
    FeedbackView form([] {});
    form.show();
    QSignalSpy dismissed(&form, &FeedbackView::dismissRequested);
    fill(form, QStringLiteral("bug"), 5, QStringLiteral("   "));
    ASSERT_TRUE(runVoidTask(form.submit()));
    EXPECT_TRUE(form.findChild<QWidget *>(QStringLiteral("feedbackThanks"))->isVisible());
    EXPECT_EQ(form.viewModel()->feedbackText(), QString());
    EXPECT_EQ(form.viewModel()->rating(), 3);
    EXPECT_EQ(form.viewModel()->feedbackType(), QStringLiteral("bug"));
    EXPECT_TRUE(asksToClose(dismissed));

    const QJsonArray rows = feedbackRows();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value(QStringLiteral("user_id")).toString().compare(userId(), Qt::CaseInsensitive), 0);
    EXPECT_EQ(row.value(QStringLiteral("feedback_type")).toString(), QStringLiteral("bug"));
    EXPECT_EQ(row.value(QStringLiteral("feedback_text")).toString(), QStringLiteral("   "));
    EXPECT_EQ(row.value(QStringLiteral("rating")).toInteger(), 5);
    EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));

    const QJsonObject sent = FeedbackViewModel().feedbackRow(userId().toLower());
    EXPECT_EQ(sent.keys(), (QStringList{QStringLiteral("feedback_text"), QStringLiteral("feedback_type"), QStringLiteral("rating"), QStringLiteral("status"),
                                        QStringLiteral("user_id")}));
    EXPECT_EQ(sent.value(QStringLiteral("user_id")).toString(), userId().toUpper());
    EXPECT_TRUE(sent.value(QStringLiteral("rating")).isDouble());
}

TEST_F(FeedbackTest, ARefusalOrAFailedInsertKeepsTheFormAndItsEntries)
{
    FeedbackView form([] {});
    form.show();
    QSignalSpy dismissed(&form, &FeedbackView::dismissRequested);
    ASSERT_TRUE(runVoidTask(form.submit()));
    EXPECT_EQ(form.viewModel()->errorMessage(), QStringLiteral("Please enter your feedback"));
    EXPECT_FALSE(form.viewModel()->isLoading());

    fill(form, QStringLiteral("general"), 4, QStringLiteral("Search is slow"));
    stopBackend();
    ASSERT_TRUE(runVoidTask(form.submit()));
    EXPECT_TRUE(form.viewModel()->showError());
    EXPECT_NE(form.viewModel()->errorMessage(), QStringLiteral("Please enter your feedback"));
    EXPECT_NE(form.findChild<QMessageBox *>(QStringLiteral("feedbackErrorAlert")), nullptr);
    EXPECT_FALSE(asksToClose(dismissed));
    EXPECT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("feedbackText"))->toPlainText(), QStringLiteral("Search is slow"));
    EXPECT_EQ(form.viewModel()->rating(), 4);
    EXPECT_EQ(form.viewModel()->feedbackType(), QStringLiteral("general"));

    startBackend();
    SessionHelpers::signOut();
    ASSERT_TRUE(runVoidTask(form.submit()));
    EXPECT_EQ(form.viewModel()->errorMessage(), QStringLiteral("User not authenticated. Sign in again, then send your feedback again."));
    EXPECT_FALSE(form.viewModel()->isLoading());
}

TEST_F(FeedbackTest, TheCardOpensAFreshUntrackedFormEachTime)
{
    FeedbackCard card;
    card.show();
    card.click();
    ASSERT_NE(card.sheet(), nullptr);
    auto *form = card.sheet()->findChild<FeedbackView *>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->viewModel()->feedbackType(), QStringLiteral("feature"));
    EXPECT_EQ(form->viewModel()->rating(), 3);
    EXPECT_TRUE(PopupManager::shared().registeredPopups().isEmpty());
    form->findChild<QPlainTextEdit *>(QStringLiteral("feedbackText"))->setPlainText(QStringLiteral("draft"));
    form->findChild<QToolButton *>(QStringLiteral("feedbackCloseButton"))->click();
    // The typed draft is asked about; discarded, the next form starts empty.
    QPointer<QMessageBox> question;
    ASSERT_TRUE(waitFor([&] { return (question = card.sheet()->findChild<QMessageBox *>(QStringLiteral("discardTypingQuestion"))) && question->isVisible(); }));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discardTypingButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !card.showFeedbackPopup(); }));
    card.click();
    ASSERT_TRUE(waitFor([&] { return card.sheet() && card.sheet()->findChild<FeedbackView *>(); }));
    EXPECT_EQ(card.sheet()->findChild<FeedbackView *>()->viewModel()->feedbackText(), QString());
}

} // namespace
