// The system-log viewer: the recent lines of the log store for a chosen time range and level,
// as cards or as one block of text prepared for pasting elsewhere.
#pragma once

#include "services/infra/LogsViewModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class LogCardModel;
class QComboBox;
class QLabel;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class PillButton;
class ToggleSwitch;

class LogsView : public QWidget
{
    Q_OBJECT
public:
    // Minutes. The list must contain m_timeRange's default, or the picker starts with nothing
    // selected.
    static const QList<int> &timeRangeOptions();
    static const QStringList &logLevels();
    // Limits the cards alone; filteredLogs() and the raw text are not cut.
    static constexpr int maxCards = 100;

    explicit LogsView(QWidget *parent = nullptr);

    const QList<LogsViewModel::LogEntry> &filteredLogs() const { return m_filteredLogs; }
    bool isLoading() const { return m_isLoading; }
    int timeRange() const { return m_timeRange; }
    bool showRawLogs() const { return m_showRawLogs; }
    // Includes what the user has typed into the raw text box.
    QString formattedLogsText() const { return m_formattedLogsText; }
    std::optional<QString> selectedLogLevel() const { return m_selectedLogLevel; }

    // Returns before the result is there; logsLoaded tells when it is. Calls may overlap: the last
    // one wins, and a replaced load emits nothing.
    void loadLogs();
    void formatLogsForAI();
    static QString formatLogs(const QList<LogsViewModel::LogEntry> &entries);

Q_SIGNALS:
    // A load finished and its result is shown.
    void logsLoaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Takes its arguments by value because it goes on after loadLogs has returned.
    QCoro::Task<> runLoad(int generation, QList<LogsViewModel::LogEntry> snapshot, int minutes, std::optional<QString> level);
    QWidget *buildHeader();
    QWidget *buildFooter();
    void setShowRawLogs(bool on);
    void refreshContent();
    void copyAll();

    // The shared store, referenced and not owned.
    LogsViewModel &m_logManager;
    // The whole result of the last accepted load, which may exceed maxCards.
    QList<LogsViewModel::LogEntry> m_filteredLogs;
    bool m_isLoading = false;
    int m_timeRange = 30;
    bool m_showRawLogs = false;
    QString m_formattedLogsText;
    // No value means every level.
    std::optional<QString> m_selectedLogLevel;
    // Number of the newest load; a running one compares its own with it before writing anything.
    int m_loadGeneration = 0;

    QComboBox *m_timeRangePicker = nullptr;
    QComboBox *m_levelPicker = nullptr;
    ToggleSwitch *m_rawSwitch = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QPlainTextEdit *m_rawText = nullptr;
    QListView *m_list = nullptr;
    LogCardModel *m_model = nullptr;
    PillButton *m_copyAllButton = nullptr;
    PillButton *m_copyForAIButton = nullptr;
};
