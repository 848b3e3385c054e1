// The processing-queue popup of the shortlist: the investors still waiting for research with
// their status and place, the run's state and progress, and the buttons that remove entries,
// clear the queue, stop the run, start research or go on to upload a CSV list.
#pragma once

#include "ui/OverlayHost.h"

#include <QPointer>

class ProcessingQueueManager;
class QLabel;
class QListView;
class QStackedWidget;
class QWidget;
class PillButton;

class ProcessingQueuePopupView : public OverlayHost
{
    Q_OBJECT
public:
    static inline const QString showFileImporter = QStringLiteral("ShowFileImporter");
    // Posted by "Start Research": the shortlist starts the research on it (the scripts open no
    // browser, so no warning about closing one stands before the run).
    static inline const QString showBrowserWarningForProcessing = QStringLiteral("ShowBrowserWarningForProcessing");

    ProcessingQueuePopupView(QWidget *host, ProcessingQueueManager &queue);

    // Reads the queue again (the popup follows the manager's changes by itself).
    void refresh();
    // The line of the import that opened the popup, shown under its title while it is open
    // (the popup covers the screen's own line); empty shows none.
    void setImportSummary(const QString &summary);
    QListView *list() const { return m_list; }

private:
    QWidget *header();
    QWidget *body();
    QWidget *footer();
    void clearQueueAndStop();
    void forceStop();

    QPointer<ProcessingQueueManager> m_queue;
    QLabel *m_status = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_importSummary = nullptr;
    QStackedWidget *m_body = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_footer = nullptr;
    PillButton *m_start = nullptr;
    PillButton *m_clear = nullptr;
    PillButton *m_forceStop = nullptr;
};
