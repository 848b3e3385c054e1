// The shortlist's own imports, without widgets: reading a picked CSV file's header row for the
// column chooser, queueing the LinkedIn profile links of the chosen column for research, storing
// rows whose messages the founder wrote as researched profiles at once, and adding typed-in
// links to the research queue. Progress, failures and outcomes are reported as one line for the
// screen; one file is imported at a time.
#pragma once

#include "features/shortlist/SkipResearchRows.h"
#include "services/research/InvestorData.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

struct BackendError;
class InvestorTableViewModel;
class ProcessingQueueManager;
class ResearchQueueStore;

class InvestorTableImports : public QObject
{
    Q_OBJECT
public:
    // The four columns of an import without research.
    using SkipResearchColumns = SkipResearchRows::Columns;

    InvestorTableImports(InvestorTableViewModel &viewModel, ProcessingQueueManager &queue, ResearchQueueStore &store,
                         QObject *parent = nullptr);

    // While a file is read, queued or stored, until its line says what the import did; another
    // import is refused meanwhile.
    bool isImporting() const { return m_importing; }

    // Reads the file's header record (off the main thread) into the pending import and opens
    // the column chooser.
    QCoro::Task<> loadCSVHeaders(QUrl fileURL);
    // Queues the profile links of one column once per person and reports what it did; when it
    // added anyone, lets the queue start and asks for its popup. People the founder stored on
    // the shortlist with their own messages are not queued.
    QCoro::Task<> processCSVWithSelectedColumn(qsizetype columnIndex);
    // Stores one researched profile row per person not on the shortlist yet (read and made on a
    // worker thread), in bulk requests as long as the server takes (encoded on a worker thread)
    // whose progress it reports, then reloads the table.
    QCoro::Task<> processCSVWithSkipResearch(SkipResearchColumns columns);
    // Appends the entries whose links are not queued yet; returns how many were added.
    qsizetype addInvestorsToQueue(const QList<InvestorData> &entries);
    // Typed-in links: queued, then the queue may start and its popup opens.
    QCoro::Task<> handleManualInvestorsAdded(QList<InvestorData> entries);
    // Forgets the picked file and its headers (the chooser was cancelled or an import ended).
    void clearPendingImport();

Q_SIGNALS:
    // Something the founder should read: a file being read, a file that could not be used, or
    // what an import did; an empty message takes the last one away.
    void importReported(const QString &message);
    // The queue's popup is to open; summary: the line of the import that filled it, if any,
    // which the popup shows, since it covers the screen's own.
    void processingQueuePopupRequested(const QString &summary);
    void importingChanged();

private:
    // Whether an import may start now; says on the console why not.
    bool mayStartImport() const;
    void setImporting(bool importing);
    // Stores the rows, counting into their report who was stored, who was on the shortlist
    // already and who failed; a batch the server refuses for its size or for a row is sent again
    // in smaller pieces (BulkInsert), and a server that cannot be reached or fails ends the
    // storing with the rest counted as failed. rows outlives the task (its caller awaits it).
    QCoro::Task<> insertProfiles(SkipResearchRows &rows);
    // A row the server refused alone: on the shortlist already, or failed.
    static void countRefusedRow(CsvImportReport &report, const QString &link, const BackendError &error);
    void reportStoringProgress(qsizetype done, qsizetype total);

    QPointer<InvestorTableViewModel> m_viewModel;
    QPointer<ProcessingQueueManager> m_queue;
    ResearchQueueStore &m_store;
    bool m_importing = false;
};
