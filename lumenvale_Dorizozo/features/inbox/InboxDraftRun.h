// One AI draft of one conversation by the draft creator script, from its launch until the script
// has ended: it keeps the run's record in the session's run centre (its Stop, which a sign-out
// gives, ends the script) and deletes itself at its end. The screen that started it shows its
// end; when that screen has gone, the end waits for the next inbox screen.
#pragma once

#include "platform/SystemLog.h"
#include "services/automation/AutomationResult.h"
#include "services/runs/RunCenter.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>

class PythonBridgeService;

class InboxDraftRun : public QObject
{
    Q_OBJECT
public:
    // The launch's result, once; a failed launch ends the run.
    using Launched = std::function<void(const AutomationResult &result)>;
    // The script's end (its exit status; -1 when it never ran). True when a screen showed it.
    using Ended = std::function<bool(int status)>;

    struct Request
    {
        QString chatId;
        QString userId; // upper case
        bool forceRegenerate = false;
        // The conversation partner's name, for the words of an end no screen showed.
        QString partnerName;
    };

    static InboxDraftRun *start(PythonBridgeService &bridge, const Request &request, Launched launched, Ended ended);
    // A draft of this conversation is being written.
    static bool isDrafting(const QString &chatId);

private:
    InboxDraftRun(const Request &request, Launched launched, Ended ended);

    void launch(PythonBridgeService &bridge);
    void handleLaunch(const AutomationResult &result, QProcess *process);
    void stop();
    void finish(int status);

    Logger m_logger;
    Request m_request;
    Launched m_launched;
    Ended m_ended;
    QPointer<RunCenter> m_runs;
    QPointer<QProcess> m_process;
    bool m_finished = false;
};
