// The sheet's backend work against the embedded backend: status updates scoped to the founder's
// own rows, and message saves that write exactly their one column.
#include "DetailFixture.h"

#include "features/detail/InvestorDetailViewModel.h"
#include "features/detail/MessageEditorBox.h"
#include "features/detail/MessageTemplateRow.h"
#include "features/detail/ToggleableMessageRow.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace detail_view_model_test {

// Every id posted with "investorDataChanged" while it lives.
class DataChangedRecorder : public QObject
{
public:
    DataChangedRecorder()
    {
        // A post without an investorId is recorded as an empty string, so an unexpected one still
        // makes the list longer.
        NotificationCenter::shared().observe(InvestorDetailViewModel::dataChangedNotification, this,
                                             [this](const QVariantMap &info) { ids.append(info.value(QStringLiteral("investorId")).toString()); });
    }
    // Order and repeats are kept, so comparing with a list of one id also proves that there was
    // exactly one post.
    QStringList ids;
};

// A client of a backend that is not there: a port that was just free.
std::unique_ptr<BackendClient> unreachableClient(const QTemporaryDir &sessions)
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. It has to be read before the close, after which the
    // server no longer reports it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    auto client = std::make_unique<BackendClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QStringLiteral("anon"));
    // Keeps this client's session file in the temporary directory, apart from that of the
    // signed-in founder. The directory belongs to the caller and should outlive the client.
    client->setSessionFilePath(sessions.filePath(QStringLiteral("session.json")));
    return client;
}

// Waits up to 20 seconds and returns false if the save is still running then. It also returns true
// at once when no save was ever started, so callers must check the outcome as well.
bool waitForSaveToEnd(MessageEditorBox *box)
{
    return QTest::qWaitFor([box] { return !box->isSaving(); }, 20000);
}

} // namespace detail_view_model_test

using namespace detail_view_model_test;

class DetailViewModelTest : public DetailFixture
{
};

// One successful update has to show in four places: the model's status, the cleared busy flag, a
// single notification with the row's id, and the row in the database.
TEST_F(DetailViewModelTest, StatusUpdateStoresAndAnnouncesTheRow)
{
    const QString rowId = insertProfileRow();
    ASSERT_FALSE(rowId.isEmpty());
    InvestorDetailViewModel model(investorFor(rowId, false), InvestorDetailContext::fromAuthService());
    // Created after the row is inserted, so it hears only what the update posts.
    DataChangedRecorder recorder;

    // Compared with true instead of merely tested, because the result is an optional: a task that
    // gave no value must not pass, and neither must one that returned false.
    ASSERT_EQ(runTask(model.updateContactStatus(QStringLiteral("replied"))), true);
    EXPECT_EQ(model.contactStatus(), QStringLiteral("replied"));
    EXPECT_FALSE(model.isUpdatingStatus());
    EXPECT_EQ(recorder.ids, QStringList{rowId});
    EXPECT_EQ(readRow(rowId).value(QStringLiteral("outreach_status")).toString(), QStringLiteral("replied"));

    // A later refresh reads the stored value back.
    InvestorDetailViewModel reopened(investorFor(rowId, false), InvestorDetailContext::fromAuthService());
    // The investor passed in still carries the status from before the update, so replied can only
    // have come from the database.
    ASSERT_TRUE(runVoidTask(reopened.refreshContactStatus()));
    EXPECT_EQ(reopened.contactStatus(), QStringLiteral("replied"));
}

// Both writes aim at a row that belongs to another account. They must report that nothing was
// changed, leave the model at its old values and post no notification.
TEST_F(DetailViewModelTest, AnotherFoundersRowIsNeitherChangedNorReportedAsUpdated)
{
    const QString rowId = insertProfileRow();
    // Signing up switches the session to a second founder, while the row stays with the first.
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    InvestorDetailViewModel model(investorFor(rowId, true), InvestorDetailContext::fromAuthService());
    DataChangedRecorder recorder;

    EXPECT_EQ(runTask(model.updateContactStatus(QStringLiteral("ghosted"))), false);
    const auto saved = runTask(model.saveMessage(MessageColumn::EmailCold, QStringLiteral("hijack")));
    // Two separate questions: first whether the task delivered a result at all, then whether that
    // result says the message was saved.
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->saved);
    EXPECT_EQ(model.contactStatus(), QStringLiteral("not contacted"));
    EXPECT_EQ(model.message(MessageColumn::EmailCold), storedMessage(MessageColumn::EmailCold));
    EXPECT_TRUE(recorder.ids.isEmpty());
    EXPECT_FALSE(model.isUpdatingStatus());
    EXPECT_EQ(model.statusFailure(), QStringLiteral("Status not changed: this investor is not in your list any more."));

    // The row can be read only by its owner. Without going back to the first founder readRow would
    // give an empty object, and the checks below would compare against empty strings.
    ASSERT_TRUE(SessionHelpers::signIn(m_founderEmail));
    const QJsonObject row = readRow(rowId);
    EXPECT_EQ(row.value(QStringLiteral("outreach_status")).toString(), QStringLiteral("not contacted"));
    EXPECT_EQ(row.value(QStringLiteral("email_cold_message")).toString(), storedMessage(MessageColumn::EmailCold));
}

// Goes through the real widgets, from the edit button to the save button, and then compares every
// message column. A save that wrote a neighbouring column too, or only changed the model, would
// show up.
TEST_F(DetailViewModelTest, EachRowAndChannelSavesExactlyItsOneColumn)
{
    struct Case
    {
        QString title;
        std::optional<MessageToggle> channel; // none: a single-channel row
        MessageColumn column;
    };
    const QList<Case> cases = {
        {QStringLiteral("LinkedIn Connection Request"), std::nullopt, MessageColumn::ConnectionRequest},
        {QStringLiteral("LinkedIn Cold Outreach"), std::nullopt, MessageColumn::LinkedInCold},
        {QStringLiteral("Cold Outreach"), MessageToggle::email, MessageColumn::EmailCold},
        {QStringLiteral("Follow-up #1"), MessageToggle::linkedin, MessageColumn::LinkedInFollowup1},
        {QStringLiteral("Follow-up #2"), MessageToggle::email, MessageColumn::EmailFollowup2},
        {QStringLiteral("Follow-up #3"), MessageToggle::linkedin, MessageColumn::LinkedInFollowup3},
        {QStringLiteral("Follow-up #3"), MessageToggle::email, MessageColumn::EmailFollowup3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + MessageColumns::columnName(c.column).toStdString());
        // A fresh row for each case, so a text saved earlier cannot be mistaken for this one's
        // result.
        const QString rowId = insertProfileRow();
        InvestorDetailViewModel model(investorFor(rowId, true), InvestorDetailContext::fromAuthService());
        DataChangedRecorder recorder;
        // Declared after the model, so it is destroyed first; the row widget works with a pointer
        // to that model.
        std::unique_ptr<QWidget> row;
        if (c.channel) {
            auto *toggleable = new ToggleableMessageRow(c.title, &model);
            // The channel has to be set before the edit button is clicked, since the column to
            // save is settled at that moment.
            toggleable->setToggle(*c.channel);
            row.reset(toggleable);
        } else {
            // Of the single-channel rows only the connection request has its own type; the other
            // one is a cold outreach.
            const auto type = c.column == MessageColumn::ConnectionRequest ? MessageTemplateRow::MessageType::connectionRequest
                                                                           : MessageTemplateRow::MessageType::coldOutreach;
            row = std::make_unique<MessageTemplateRow>(c.title, type, &model);
        }
        row->show();
        QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("messageEditButton")), Qt::LeftButton);
        row->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"))->setPlainText(QStringLiteral("A new text"));
        QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("messageSaveButton")), Qt::LeftButton);
        auto *box = row->findChild<MessageEditorBox *>();
        // The click only starts the save. The box, the database and the recorder are worth
        // checking only once it has ended.
        ASSERT_TRUE(waitForSaveToEnd(box));
        EXPECT_FALSE(box->isEditing());
        EXPECT_EQ(box->shownText(), QStringLiteral("A new text"));
        EXPECT_EQ(recorder.ids, QStringList{rowId});

        const QJsonObject stored = readRow(rowId);
        for (MessageColumn column : allMessageColumns()) {
            // Only the edited column may hold the new text; the others must still hold what the
            // row was created with, both in the database and in the model.
            const QString expected = column == c.column ? QStringLiteral("A new text") : storedMessage(column);
            EXPECT_EQ(stored.value(MessageColumns::columnName(column)).toString(), expected) << MessageColumns::columnName(column).toStdString();
            EXPECT_EQ(model.message(column), expected);
        }
    }
}

// After a failure the founder's words stay in an editor that can be used again, while the model
// and the shown text keep the stored message, so the sheet does not claim something the database
// lacks.
TEST_F(DetailViewModelTest, AFailedSaveKeepsTheEditorsTextAndTheSheets)
{
    const QString rowId = insertProfileRow();
    QTemporaryDir sessions;
    const std::unique_ptr<BackendClient> deadClient = unreachableClient(sessions);
    // The founder stays signed in and only the client is exchanged, so it is the connection that
    // makes the save fail and not a missing user.
    InvestorDetailContext context = InvestorDetailContext::fromAuthService();
    // The context holds a plain pointer, so the client has to outlive the model. It does, being
    // declared earlier.
    context.client = deadClient.get();
    InvestorDetailViewModel model(investorFor(rowId, false), context);
    DataChangedRecorder recorder;
    MessageTemplateRow row(QStringLiteral("LinkedIn Connection Request"), MessageTemplateRow::MessageType::connectionRequest, &model);
    row.show();

    QTest::mouseClick(row.findChild<QPushButton *>(QStringLiteral("messageEditButton")), Qt::LeftButton);
    auto *editor = row.findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"));
    editor->setPlainText(QStringLiteral("Carefully edited"));
    QTest::mouseClick(row.findChild<QPushButton *>(QStringLiteral("messageSaveButton")), Qt::LeftButton);
    // Checked right after the click, before the event loop can deliver the failure. While a save
    // is running the text must not change and the edit cannot be cancelled.
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_FALSE(row.findChild<QPushButton *>(QStringLiteral("messageCancelButton"))->isEnabled());
    auto *box = row.findChild<MessageEditorBox *>();
    ASSERT_TRUE(waitForSaveToEnd(box));

    EXPECT_TRUE(box->isEditing());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Carefully edited"));
    // A widget counts as visible only when its parents are shown too, which is why the row was
    // shown at the start.
    EXPECT_TRUE(row.findChild<QWidget *>(QStringLiteral("notSavedNotice"))->isVisible());
    EXPECT_EQ(model.message(MessageColumn::ConnectionRequest), storedMessage(MessageColumn::ConnectionRequest));
    EXPECT_EQ(box->shownText(), storedMessage(MessageColumn::ConnectionRequest));
    EXPECT_TRUE(recorder.ids.isEmpty());
    EXPECT_TRUE(m_console->text().contains(QStringLiteral("Error updating message: ")));
}

// The target column is taken when editing starts. Switching to the email tab in the middle changes
// the selected channel, yet the text still goes to the LinkedIn column, and the email message
// stays as it was in both database and model.
TEST_F(DetailViewModelTest, TheChannelIsFixedWhenEditingStarts)
{
    const QString rowId = insertProfileRow();
    InvestorDetailViewModel model(investorFor(rowId, true), InvestorDetailContext::fromAuthService());
    ToggleableMessageRow row(QStringLiteral("Cold Outreach"), &model);
    row.show();

    QTest::mouseClick(row.findChild<QPushButton *>(QStringLiteral("messageEditButton")), Qt::LeftButton);
    auto *editor = row.findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"));
    // No channel was chosen, so this also pins LinkedIn as the one a new row starts with.
    EXPECT_EQ(editor->toPlainText(), storedMessage(MessageColumn::LinkedInCold));
    editor->setPlainText(QStringLiteral("LinkedIn words"));
    QTest::mouseClick(row.findChild<QPushButton *>(QStringLiteral("emailTab")), Qt::LeftButton);
    EXPECT_EQ(row.toggle(), MessageToggle::email);
    QTest::mouseClick(row.findChild<QPushButton *>(QStringLiteral("messageSaveButton")), Qt::LeftButton);
    ASSERT_TRUE(waitForSaveToEnd(row.findChild<MessageEditorBox *>()));

    const QJsonObject stored = readRow(rowId);
    EXPECT_EQ(stored.value(QStringLiteral("linkedin_coldoutreach")).toString(), QStringLiteral("LinkedIn words"));
    EXPECT_EQ(stored.value(QStringLiteral("email_cold_message")).toString(), storedMessage(MessageColumn::EmailCold));
    EXPECT_EQ(model.message(MessageColumn::EmailCold), storedMessage(MessageColumn::EmailCold));
}

// The refresh may have read the old status before the update was stored. If its answer were still
// applied, the sheet would fall back to not contacted although the row says meeting scheduled.
TEST_F(DetailViewModelTest, ARefreshAnsweredAfterAnUpdateStartedIsDropped)
{
    const QString rowId = insertProfileRow();
    InvestorDetailViewModel model(investorFor(rowId, false), InvestorDetailContext::fromAuthService());
    // A QCoro task starts running when it is called, so the refresh is already under way when the
    // update begins. Swapping these two lines would test a different case.
    QCoro::Task<> refresh = model.refreshContactStatus();
    QCoro::Task<bool> update = model.updateContactStatus(QStringLiteral("meeting scheduled"));
    ASSERT_EQ(runTask(std::move(update)), true);
    // The refresh must have finished before the last check, or a late answer could go unnoticed.
    // Tasks cannot be copied, hence the moves.
    ASSERT_TRUE(runVoidTask(std::move(refresh)));
    EXPECT_EQ(model.contactStatus(), QStringLiteral("meeting scheduled"));
}
