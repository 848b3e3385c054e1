// The warm-introduction popup's logic: the founder's marks on mutual connections, written to
// mutual_connections as they are made and restored on every opening, and the send of the
// introduction requests for the marked connections through the automation bridge.
#pragma once

#include "features/outreach/MutualConnectionProfile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

class InvestorOutreachViewModel;
class PythonBridgeService;

class WarmIntroSummaryViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int dismissDelayMs = 2000;

    // The board's model lists the connections; the bridge starts the send (the board's bridge by default).
    explicit WarmIntroSummaryViewModel(InvestorOutreachViewModel *board, PythonBridgeService *bridge = nullptr, QObject *parent = nullptr);

    const QSet<QUuid> &selectedProfiles() const { return m_selectedProfiles; }
    // "idle", "sending", "success" or "error".
    QString processingState() const { return m_processingState; }
    QString errorMessage() const { return m_errorMessage; }
    QString confirmButtonText() const;
    bool canConfirm() const;
    // "2 of 5 connections selected for intro".
    QString countLine() const;
    InvestorOutreachViewModel *board() const { return m_board; }

    // Reloads the connections, then the stored marks.
    QCoro::Task<> open();
    void toggleSelection(const MutualConnectionProfile &profile, bool selected);
    QCoro::Task<> loadSavedSelections();
    QCoro::Task<QStringList> getSelectedMutualConnectionUrls();
    void confirmAndMakeIntros();
    QCoro::Task<> sendWarmIntroMessages();

    static bool isMarked(const QJsonValue &contact);

Q_SIGNALS:
    void changed();
    void dismissRequested();
    void writesSettled();

private:
    QCoro::Task<> updateContactStatus(MutualConnectionProfile profile, bool selected);
    QCoro::Task<> waitForPendingWrites();
    void setProcessingState(const QString &state, const QString &error = {});
    void handleSendEnded();

    QPointer<InvestorOutreachViewModel> m_board;
    QPointer<PythonBridgeService> m_bridge;
    QSet<QUuid> m_selectedProfiles;
    QString m_processingState = QStringLiteral("idle");
    QString m_errorMessage;
    int m_pendingWrites = 0;
    bool m_finalSignalSeen = false;
};
