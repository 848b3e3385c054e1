/*
 * Keeps the set of marked connections, stores each mark in the backend and runs the send. A toggle
 * changes the set at once and writes afterwards; a failed write takes the mark back. Sending moves
 * the state from "idle" to "sending", waits for open writes, reads the marked addresses from the
 * backend and hands them to the bridge, whose callbacks lead to "success" or "error". Most work is
 * done in coroutines, which may resume after this object is gone, so they hold a QPointer to it
 * and test that before using members again.
 */
#include "features/outreach/WarmIntroSummaryViewModel.h"

#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/OutreachBoardRecords.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/SignalWait.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/AutomationFailure.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/SessionServices.h"

#include <QTimer>

namespace {

// Gives the lower-case user id for the user_id filters, or an empty text with nobody signed in;
// the callers then return before building a query.
QString founderUserFilterId()
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    return user ? user->id.toLower() : QString();
}

} // namespace

WarmIntroSummaryViewModel::WarmIntroSummaryViewModel(InvestorOutreachViewModel *board, PythonBridgeService *bridge, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_bridge(bridge ? bridge : &board->bridge())
{
    // A change in the board's connections is passed on as this model's own change, so a view has
    // one signal to follow.
    connect(board, &InvestorOutreachViewModel::mutualsChanged, this, &WarmIntroSummaryViewModel::changed);
}

QString WarmIntroSummaryViewModel::confirmButtonText() const
{
    if (m_processingState == u"sending")
        return QStringLiteral("Sending Messages...");
    if (m_processingState == u"success")
        return QStringLiteral("Messages Sent Successfully");
    if (m_processingState == u"error")
        return QStringLiteral("Error Sending Messages");
    // Reached in the "idle" state.
    return QStringLiteral("Confirm and Make Intros");
}

bool WarmIntroSummaryViewModel::canConfirm() const
{
    return !m_selectedProfiles.isEmpty() && m_processingState != u"sending";
}

QString WarmIntroSummaryViewModel::countLine() const
{
    // The board is held by a QPointer; once it is gone the total is 0. The marked number comes
    // from the set, not from the listed connections.
    const qsizetype listed = m_board ? m_board->currentMutualConnections().size() : 0;
    return QStringLiteral("%1 of %2 connections selected for intro").arg(m_selectedProfiles.size()).arg(listed);
}

bool WarmIntroSummaryViewModel::isMarked(const QJsonValue &contact)
{
    return JsonKinds::isContactMark(contact);
}

QCoro::Task<> WarmIntroSummaryViewModel::open()
{
    QPointer<WarmIntroSummaryViewModel> self(this);
    // The connections come first and the marks second, each awaited in turn.
    if (m_board)
        co_await m_board->fetchAndShowAggregatedMutuals();
    if (!self)
        co_return;
    co_await loadSavedSelections();
}

void WarmIntroSummaryViewModel::toggleSelection(const MutualConnectionProfile &profile, bool selected)
{
    if (selected)
        m_selectedProfiles.insert(profile.id);
    else
        m_selectedProfiles.remove(profile.id);
    // Views show the new mark before the backend has answered; updateContactStatus undoes it if
    // the write fails.
    Q_EMIT changed();
    updateContactStatus(profile, selected);
}

// The profile is taken by value because the coroutine outlives the call, and a reference could
// dangle after the first wait.
QCoro::Task<> WarmIntroSummaryViewModel::updateContactStatus(MutualConnectionProfile profile, bool selected)
{
    const QString userId = founderUserFilterId();
    if (userId.isEmpty())
        co_return;
    QPointer<WarmIntroSummaryViewModel> self(this);
    // Counted before the first wait, so a send started right after a click already sees this write
    // as open.
    ++m_pendingWrites;
    BackendQuery query = SessionServices::currentSession().supabase()->from(QStringLiteral("mutual_connections"));
    // Unmarking updates the row too and does not delete it. The filters pick all rows of this user
    // with this profile id, so a person stored more than once is marked everywhere.
    query.update(QJsonObject{{QStringLiteral("contact"), selected},
                             {QStringLiteral("contact_status"), selected ? QStringLiteral("selected") : QString()}})
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("profile_id"), profile.id)
        .returningNothing();
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    // Lowered on success and on failure alike, or a waiting send would never go on.
    --m_pendingWrites;
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("ERROR: Failed to update contact status: ") + response.error().description());
        // The backend does not hold this mark: show what it holds, unless a later click changed it.
        if (m_selectedProfiles.contains(profile.id) == selected) {
            if (selected)
                m_selectedProfiles.remove(profile.id);
            else
                m_selectedProfiles.insert(profile.id);
            Q_EMIT changed();
        }
    }
    // With two writes open, the first to finish leaves 1 and stays silent; the second reaches 0
    // and wakes the waiting send.
    if (m_pendingWrites == 0)
        Q_EMIT writesSettled();
}

QCoro::Task<> WarmIntroSummaryViewModel::loadSavedSelections()
{
    const QString userId = founderUserFilterId();
    if (userId.isEmpty())
        co_return;
    QPointer<WarmIntroSummaryViewModel> self(this);
    BackendQuery query = SessionServices::currentSession().supabase()->from(QStringLiteral("mutual_connections"));
    query.select(QStringLiteral("profile_id, name, contact")).eq(QStringLiteral("user_id"), userId).eq(QStringLiteral("contact"), true).order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!self)
        co_return;
    // A failed query leaves the current marks alone, unlike a malformed row below, which empties
    // them.
    if (!rows.ok()) {
        printConsoleLine(QStringLiteral("ERROR: loadSavedSelections - Failed: ") + rows.error().description());
        co_return;
    }
    QSet<QUuid> restored;
    for (const QJsonValue &value : rows.value()) {
        const QJsonObject row = value.toObject();
        // One row without a contact field or a text profile_id discards the whole result,
        // including rows already read.
        if (!row.contains(QStringLiteral("contact")) || !row.value(QStringLiteral("profile_id")).isString()) {
            printConsoleLine(QStringLiteral("ERROR: loadSavedSelections - JSON Decoding Failed: a row lacks profile_id or contact"));
            restored.clear();
            break;
        }
        if (!isMarked(row.value(QStringLiteral("contact"))))
            continue;
        // An id that does not parse is skipped, and the other rows still count.
        if (const std::optional<QUuid> id = UuidText::parse(row.value(QStringLiteral("profile_id")).toString()))
            restored.insert(*id);
    }
    // Replaces the set as a whole, so marks that the backend did not return disappear.
    m_selectedProfiles = restored;
    Q_EMIT changed();
}

// Reads the addresses from the backend, not from the local set. An empty list can mean nobody
// signed in, a failed query or no usable address; the send treats them alike. No member is used
// after the wait, so no QPointer is needed.
QCoro::Task<QStringList> WarmIntroSummaryViewModel::getSelectedMutualConnectionUrls()
{
    const QString userId = founderUserFilterId();
    if (userId.isEmpty())
        co_return QStringList();
    BackendQuery query = SessionServices::currentSession().supabase()->from(QStringLiteral("mutual_connections"));
    query.select(QStringLiteral("profile_url")).eq(QStringLiteral("user_id"), userId).eq(QStringLiteral("contact"), true).order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!rows.ok()) {
        printConsoleLine(QStringLiteral("ERROR: Failed to fetch mutual connection URLs: ") + rows.error().description());
        co_return QStringList();
    }
    QStringList urls;
    for (const QJsonValue &row : rows.value()) {
        const QJsonValue url = row.toObject().value(QStringLiteral("profile_url"));
        // One request per person, however many investors they were found through.
        if (url.isString() && !url.toString().isEmpty() && !urls.contains(url.toString()))
            urls.append(url.toString());
    }
    co_return urls;
}

void WarmIntroSummaryViewModel::confirmAndMakeIntros()
{
    // A send starts only from "idle" and with at least one mark.
    if (m_selectedProfiles.isEmpty() || m_processingState != u"idle")
        return;
    sendWarmIntroMessages();
}

QCoro::Task<> WarmIntroSummaryViewModel::waitForPendingWrites()
{
    // Tested again after each signal, because a new click may have opened another write before
    // this coroutine resumes.
    while (m_pendingWrites > 0) {
        const bool settled = co_await SignalWait(this, &WarmIntroSummaryViewModel::writesSettled);
        // Without the signal it returns and touches no member; the caller then checks whether the
        // object still exists.
        if (!settled)
            co_return;
    }
}

QCoro::Task<> WarmIntroSummaryViewModel::sendWarmIntroMessages()
{
    QPointer<WarmIntroSummaryViewModel> self(this);
    // Set before the first wait, so a second click during the wait is turned away by
    // confirmAndMakeIntros.
    setProcessingState(QStringLiteral("sending"));
    // The send reads the marks back from the backend: the last clicks must have arrived.
    co_await waitForPendingWrites();
    if (!self)
        co_return;
    const QStringList urls = co_await getSelectedMutualConnectionUrls();
    if (!self)
        co_return;
    if (urls.isEmpty()) {
        const QString error = QStringLiteral("No valid URLs found for selected connections");
        setProcessingState(QStringLiteral("error"), error);
        printConsoleLine(QStringLiteral("ERROR: Failed to send warm intro messages: ") + error);
        co_return;
    }
    if (!m_bridge) {
        setProcessingState(QStringLiteral("error"), QStringLiteral("The automation bridge is not available"));
        co_return;
    }
    printConsoleLine(QStringLiteral("INFO: Sending warm intro messages to %1 connections").arg(urls.size()));
    // Cleared before the run starts, so handleSendEnded judges this run alone.
    m_finalSignalSeen = false;
    m_bridge->runWarmIntroMessageSending(
        urls,
        [self](const AutomationResult &result, QProcess *) {
            if (!self)
                return;
            // A successful start changes no state; "sending" stays until the final signal or the
            // end of the run.
            if (!result.succeeded) {
                printConsoleLine(QStringLiteral("ERROR: Failed to start warm intro message process: ") + result.error.description);
                self->setProcessingState(QStringLiteral("error"), AutomationFailure::couldNotStart(QStringLiteral("Sending the warm intros"), result.error));
                return;
            }
            printConsoleLine(QStringLiteral("INFO: Started warm intro message process: ") + result.message);
        },
        [self, sent = urls.size()] {
            if (!self)
                return;
            // Marks the run as finished, so its later end is not reported as an error.
            self->m_finalSignalSeen = true;
            self->setProcessingState(QStringLiteral("success"));
            // The popup closes soon: the board keeps saying what went out.
            if (self->m_board)
                self->m_board->confirmWarmIntrosSent(sent);
            // The popup stays for the scaled delay so that the success text can be read. The timer
            // is bound to this object, so it does not fire once the object is gone.
            QTimer::singleShot(DelayScale::scaledMs(dismissDelayMs), self.data(), [self] {
                if (self)
                    Q_EMIT self->dismissRequested();
            });
        },
        {},
        // A browser restart replaces the child: only the end of the whole run counts.
        [self] {
            if (self)
                self->handleSendEnded();
        });
}

void WarmIntroSummaryViewModel::handleSendEnded()
{
    // Acts only if the run ends while still "sending" and without its final signal; a failed start
    // has already set its own error, which is kept.
    if (!m_finalSignalSeen && m_processingState == u"sending")
        setProcessingState(QStringLiteral("error"), QStringLiteral("The sending script ended without finishing"));
}

void WarmIntroSummaryViewModel::setProcessingState(const QString &state, const QString &error)
{
    m_processingState = state;
    // The message is written only for "error"; other states leave the last one in place, so it has
    // meaning only together with the state.
    if (state == u"error")
        m_errorMessage = error;
    Q_EMIT changed();
}
