// The state of the "My Investor Shortlist" screen: the founder's researched investors, the ticked
// rows, the fit-score sort and threshold, placeholders for profiles that no longer exist, and the
// pending CSV import. Implemented in InvestorTableViewModel.cpp (state, loading),
// InvestorTableActions.cpp (contact, rerun, delete, selection) and InvestorTableNotFound.cpp
// (placeholders and their name look-ups).
#pragma once

#include "models/Decoded.h"
#include "models/Investor.h"
#include "models/PersonName.h"
#include "platform/SystemLog.h"
#include "platform/backend/BackendClient.h"
#include "services/failure/FailureWords.h"
#include "services/research/CsvFileNotice.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class ProcessingQueueManager;
struct SupabaseProfile;

class InvestorTableViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isScoreSortActive READ isScoreSortActive WRITE setIsScoreSortActive NOTIFY scoreSettingsChanged)
    Q_PROPERTY(bool showColumnSelectorPopup READ showColumnSelectorPopup WRITE setShowColumnSelectorPopup NOTIFY csvImportChanged)

public:
    enum class ScoreSortOrder { None, Ascending, Descending };
    enum class ScoreFilterMode { None, GreaterThan, LessThan };

    // One linkedin_profiles row as the placeholder query reads it.
    struct ProfileNotFoundEntry
    {
        QString id;
        std::optional<QString> profile_url;
        std::optional<QString> name;
        std::optional<QString> headline;
        std::optional<QString> created_at;

        static Decoded<ProfileNotFoundEntry> fromJson(const QJsonObject &row);
        // Whether the name or headline says that the LinkedIn profile is gone.
        bool isNotFound() const;
    };

    static inline const QString &unknownInvestor = PersonName::unknown;
    // Nobody signed in: the failure behind it, and the sentence the table and its imports show.
    static Failure notAuthenticated();
    static FailureSentence notAuthenticatedError();
    static constexpr qint64 pageSize = 1000;
    // Name look-ups of placeholders running at once.
    static constexpr int lookupConcurrency = 4;

    // client: where the queries go; the account session's client unless given.
    explicit InvestorTableViewModel(QObject *parent = nullptr, QPointer<BackendClient> client = nullptr);
    ~InvestorTableViewModel() override;

    const QList<Investor> &investors() const { return m_investors; }
    // True while a load runs.
    bool isLoading() const { return m_isLoading; }
    // How far a load is once its first page is shown (investors()) and the rows after it are
    // read: the rows read, and the number of the founder's rows when the load began. None
    // before the first page and once every row is in.
    struct LoadProgress
    {
        qint64 read = 0;
        std::optional<qint64> total;
    };
    std::optional<LoadProgress> loadProgress() const { return m_loadProgress; }
    // The last failure of a load or an action, as the founder reads it.
    std::optional<QString> error() const { return m_error ? std::optional<QString>(m_error->text()) : std::nullopt; }
    const QSet<QString> &selectedInvestors() const { return m_selectedInvestors; }
    void setSelectedInvestors(const QSet<QString> &ids);

    bool isScoreSortActive() const { return m_isScoreSortActive; }
    void setIsScoreSortActive(bool active);
    ScoreSortOrder scoreSortOrder() const { return m_scoreSortOrder; }
    void setScoreSortOrder(ScoreSortOrder order);
    std::optional<double> scoreFilterThreshold() const { return m_scoreFilterThreshold; }
    void setScoreFilterThreshold(std::optional<double> threshold);
    ScoreFilterMode scoreFilterMode() const { return m_scoreFilterMode; }
    void setScoreFilterMode(ScoreFilterMode mode);

    const QList<Investor> &temporaryProfileNotFoundEntries() const { return m_temporaryProfileNotFoundEntries; }
    void setTemporaryProfileNotFoundEntries(const QList<Investor> &entries);

    bool showColumnSelectorPopup() const { return m_showColumnSelectorPopup; }
    void setShowColumnSelectorPopup(bool show);
    const QStringList &csvHeaders() const { return m_csvHeaders; }
    // The picked file's headers, and what the column chooser says of how its bytes were read.
    void setCsvHeaders(const QStringList &headers, const CsvFileNotice &notice);
    const CsvFileNotice &csvFileNotice() const { return m_csvFileNotice; }
    // The code page the file's lines that are no UTF-8 are imported in: the guess, until the
    // founder picks another in the chooser.
    const QString &csvCodePage() const { return m_csvCodePage; }
    void setCsvCodePage(const QString &codePage) { m_csvCodePage = codePage; }
    std::optional<QUrl> pendingFileURL() const { return m_pendingFileURL; }
    void setPendingFileURL(const std::optional<QUrl> &url);

    // Every shown row is ticked, and there is at least one (by id; hidden rows may be ticked besides).
    bool isAllSelected(const QList<Investor> &shown) const;

    // Loading (InvestorTableViewModel.cpp). Only the newest load publishes and ends isLoading;
    // its first page is shown at once, and the whole list once every page is read.
    QCoro::Task<> loadInvestors();

    // Actions (InvestorTableActions.cpp).
    QCoro::Task<> updateContactStatus(QString profileId, bool contacted);
    // A rerun may start: rows are ticked and no research run is active.
    bool canRerunResearch() const;
    // Hands the ticked rows' links to the queue's research pipeline, which researches them again
    // within the limits; the selection empties. False, with the error in words, when it did not
    // start (nothing ticked, no link, a run active).
    bool rerunResearch(ProcessingQueueManager &queue);
    QCoro::Task<> deleteSelectedInvestors();
    void toggleSelection(const QString &profileId);
    // Ticks exactly the shown rows, placeholders included: a row the founder cannot see is never
    // ticked by it, so no bulk action reaches it unseen.
    void selectAll(const QList<Investor> &shown);
    void deselectAll();
    void resetScoreFilter();

    // Placeholders (InvestorTableNotFound.cpp).
    QCoro::Task<QString> lookupInvestorName(QString profileURL);
    // The identifier a profile address is looked up by: after "/in/" (or "/pub/"), up to the
    // next "/", "?" or "#", in lower case; empty when there is none.
    static QString lookupIdentifier(const QString &profileURL);
    // The placeholder investor of a profile that no longer exists.
    static Investor makeProfileNotFoundPlaceholder(const ProfileNotFoundEntry &entry, const QString &name);

Q_SIGNALS:
    void investorsChanged();
    void isLoadingChanged();
    void loadProgressChanged();
    void errorChanged();
    void selectionChanged();
    void scoreSettingsChanged();
    void placeholdersChanged();
    void csvImportChanged();
    // One placeholder name look-up worker has run out of entries.
    void placeholderLookupsSettled();

private:
    BackendClient *client() const;
    void setIsLoading(bool loading);
    // Only the translator's sentences reach the screen's failure line.
    void setError(const std::optional<FailureSentence> &error);
    // The contact filter the founder's onboarding row asks for.
    QCoro::Task<bool> filtersByContact(QString userId);
    // The rows of one load, or why they could not be read.
    struct LoadedInvestors
    {
        QList<Investor> investors;
        std::optional<Failure> failure;
    };
    QCoro::Task<LoadedInvestors> fetchInvestors(QString userId, bool byContact, int generation);
    // After each page of a load: the first page is shown, and the count of the rows read.
    static QCoro::Task<> showPagesRead(QPointer<InvestorTableViewModel> self, std::shared_ptr<const QList<SupabaseProfile>> profiles,
                                       BackendQuery::PagesRead read, int generation);
    void setLoadProgress(const std::optional<LoadProgress> &progress);
    // What the founder changed in the rows shown while the rest of a load was read: the
    // whole list read is given the same changes.
    struct EditsWhileReading
    {
        QHash<QString, bool> reachedOut;
        QSet<QString> archived;

        void applyTo(QList<Investor> &investors) const;
    };
    QCoro::Task<std::optional<QList<Investor>>> fetchProfileNotFoundEntries(QString userId);
    QCoro::Task<QList<Investor>> makeProfileNotFoundPlaceholders(QList<ProfileNotFoundEntry> entries);
    // Writes columns of one of the founder's rows; the failure, or nothing when a row changed.
    QCoro::Task<std::optional<Failure>> writeProfileColumn(QString profileId, QJsonObject values);
    // Reads the row to see that it exists, then writes its contact flag.
    QCoro::Task<std::optional<Failure>> writeContactStatus(QString profileId, bool contacted);
    void setReachedOut(const QString &profileId, bool reachedOut);

    QPointer<BackendClient> m_client;
    QList<Investor> m_investors;
    bool m_isLoading = true;
    std::optional<LoadProgress> m_loadProgress;
    EditsWhileReading m_editsWhileReading;
    std::optional<FailureSentence> m_error;
    QSet<QString> m_selectedInvestors;
    bool m_isScoreSortActive = false;
    ScoreSortOrder m_scoreSortOrder = ScoreSortOrder::None;
    std::optional<double> m_scoreFilterThreshold;
    ScoreFilterMode m_scoreFilterMode = ScoreFilterMode::None;
    Logger m_logger;
    QList<Investor> m_temporaryProfileNotFoundEntries;
    bool m_showColumnSelectorPopup = false;
    QStringList m_csvHeaders;
    CsvFileNotice m_csvFileNotice;
    QString m_csvCodePage;
    std::optional<QUrl> m_pendingFileURL;
    int m_loadGeneration = 0;
};
