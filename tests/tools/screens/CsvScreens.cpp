// The CSV upload screen ("My Investor Longlist"): the empty upload area, imported investors with
// some researched, some whose research failed, the line a file's import ends in, a run with its processing card, the list while
// a long queue is read, the column selector in both forms and the two research-limit popups.
#include "QueueBeingRead.h"
#include "ScreenGallery.h"
#include "StrayBytesExport.h"

#include "features/csv/BatchLimitPopupView.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "models/SidebarSelection.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/automation/AutomationFailure.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/CsvFileNotice.h"
#include "services/research/ResearchFailures.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ResearchRunWords.h"
#include "services/runs/RunCenter.h"
#include "services/runs/RunOutcome.h"
#include "support/ReadOnlyFolder.h"
#include "ui/ColumnSelectorPopupView.h"
#include "ui/DailyLimitWarningPopupView.h"
#include "support/TestProfileTables.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

struct CsvScreenInvestor
{
    const char *link;
    const char *name;
    const char *reason;
    const char *shortReason;
};

const CsvScreenInvestor csvScreenInvestors[] = {
    {"https://www.linkedin.com/in/maren-holt", "Maren Holt",
     "Leads seed rounds in B2B software and has backed three founders from the same accelerator cohort.", "Seed B2B software lead"},
    {"linkedin.com/in/tobias-quent", "Tobias Quent", "Former CTO who writes angel cheques into developer tools; active in the last 6 months.",
     "Angel in developer tools"},
    {"https://www.linkedin.com/in/elena-sorvik", nullptr, nullptr, nullptr},
    {"https://www.linkedin.com/in/ravi-andersen", nullptr, nullptr, nullptr},
    {"https://www.linkedin.com/in/clara-wexford", nullptr, nullptr, nullptr},
};

QCoro::Task<bool> storeCsvScreenProfiles(QString userId)
{
    QJsonArray rows;
    for (const CsvScreenInvestor &investor : csvScreenInvestors) {
        if (!investor.name)
            continue;
        rows.append(QJsonObject{{QStringLiteral("user_id"), userId},
                                {QStringLiteral("profile_url"), QString::fromUtf8(investor.link)},
                                {QStringLiteral("name"), QString::fromUtf8(investor.name)},
                                {QStringLiteral("reason"), QString::fromUtf8(investor.reason)},
                                {QStringLiteral("short_reason"), QString::fromUtf8(investor.shortReason)},
                                {QStringLiteral("contact"), true},
                                {QStringLiteral("archived"), false}});
    }
    const auto inserted = co_await AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).insert(rows).execute();
    co_return inserted.ok();
}

void queueCsvScreenInvestors()
{
    QList<InvestorData> entries;
    QList<CombinedProfileData> rows;
    for (const CsvScreenInvestor &investor : csvScreenInvestors) {
        InvestorData entry = InvestorData::pending(QString::fromUtf8(investor.link));
        std::optional<SupabaseProfile> profile;
        if (investor.name) {
            entry.status = ConnectionStatus::Connected;
            profile = SupabaseProfile{};
            profile->profile_url = entry.linkedinLink;
            profile->name = QString::fromUtf8(investor.name);
            profile->reason = QString::fromUtf8(investor.reason);
            profile->short_reason = QString::fromUtf8(investor.shortReason);
            profile->contact = true;
        }
        entries << entry;
        rows << CombinedProfileData::forEntry(entry, profile);
    }
    ResearchQueueStore::shared().replaceAll(entries);
    ResearchQueueStore::shared().replaceCombinedProfiles(rows);
}

// The import asks for a finished onboarding; the row goes again afterwards, as the later
// screens expect none.
QCoro::Task<bool> setCsvScreenOnboardingRow(QString userId, bool present)
{
    BackendQuery query = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
    if (present)
        query.upsert(QJsonObject{{QStringLiteral("user_id"), userId}, {QStringLiteral("onboarding_completed"), true}}, QStringLiteral("user_id"));
    else
        query.deleteRows().eq(QStringLiteral("user_id"), userId);
    const auto written = co_await query.execute();
    if (written.ok())
        co_await AuthService::shared().checkSession();
    co_return written.ok();
}

// LinkedIn's export with a Sales Navigator link and a company page, imported through the screen's
// own view model: the longest line an import ends in.
bool importCsvScreenExport(CSVUploadView &screen, const QString &userId)
{
    if (!screens::awaited(setCsvScreenOnboardingRow(userId, true)))
        return false;
    QTemporaryDir folder;
    const QUrl file = screens::writeFile(
        folder, QStringLiteral("Connections.csv"),
        "Notes:\r\n\"When exporting your connection data, you may notice that some of the email addresses are missing.\"\r\n\r\n"
        "First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n"
        "Ines,Varga,https://www.linkedin.com/in/ines-varga,,Varga Capital,Partner,03 Mar 2024\r\n"
        "Maren,Holt,https://www.linkedin.com/in/maren-holt,,Holt Ventures,Founder,04 Mar 2024\r\n"
        "Ola,Berg,\"https://www.linkedin.com/sales/lead/ACwAAA1,NAME_SEARCH,x\",,Berg Fund,Partner,05 Mar 2024\r\n"
        "Acme,,https://www.linkedin.com/company/acme,,Acme,,06 Mar 2024\r\n"
        "Zo\xC3\xAB,Lund,https://www.linkedin.com/in/zo\xEB-lund,,Lund Partners,Partner,07 Mar 2024\r\n");
    if (file.isEmpty())
        return false;
    CSVUploadViewModel *viewModel = screen.controller()->viewModel();
    screens::awaited(viewModel->loadCSVHeaders(file));
    screens::awaited(viewModel->processCSVWithSelectedColumn(2));
    screens::settle(600);
    return screens::awaited(setCsvScreenOnboardingRow(userId, false)) && !viewModel->importSummary().isEmpty();
}

bool renderCsvScreen(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        return false;
    SidebarSelection selection;
    ResearchQueueStore::shared().clear();
    ResearchQueueStore::shared().replaceCombinedProfiles({});
    bool saved = false;
    {
        CSVUploadView empty(&selection);
        empty.resize(1240, 860);
        empty.show();
        saved = screens::save(&empty, context.folder, QStringLiteral("csv-upload-empty.png"));
    }

    if (!screens::awaited(storeCsvScreenProfiles(user->id.toLower())))
        return false;
    queueCsvScreenInvestors();
    CSVUploadView screen(&selection);
    screen.resize(1240, 860);
    screen.show();
    screens::settle(600);
    saved = screens::save(&screen, context.folder, QStringLiteral("csv-upload-imported.png")) && saved;
    // A start whose check of the profile answers could not reach the backend says so.
    screen.controller()->viewModel()->presentError(CSVUploadController::profileCheckFailedSentence());
    screens::settle(300);
    saved = screens::save(&screen, context.folder, QStringLiteral("csv-upload-profile-check-failed.png")) && saved;
    // A run whose research script is missing on this computer stops in the founder's words.
    screen.controller()->viewModel()->presentError(CSVUploadViewModel::researchStoppedSentence(CSVUploadViewModel::researchStoppedReason(
        AutomationFailure::of(AutomationResult::failure(QStringLiteral("Could not find automation script")).error))));
    screens::settle(300);
    saved = screens::save(&screen, context.folder, QStringLiteral("csv-upload-research-stopped.png")) && saved;
    // A run whose profiles were all missing from the LinkedIn source folder: the strip and each
    // unresearched row say so and why.
    const std::optional<QUuid> account = UuidText::parse(user->id);
    const Failure missingProfile = Failure::because(Failure::Cause::ProfileNotInSource, QStringLiteral("Profile is not in the LinkedIn source folder"));
    for (const CsvScreenInvestor &investor : csvScreenInvestors)
        if (!investor.name)
            ResearchFailures::shared().record(account, QString::fromUtf8(investor.link), missingProfile);
    screen.controller()->viewModel()->presentError(
        CSVUploadViewModel::researchStoppedSentence(CSVUploadViewModel::researchStoppedReason(missingProfile)));
    screens::settle(300);
    saved = screens::save(&screen, context.folder, QStringLiteral("csv-upload-research-failed-rows.png")) && saved;
    for (const CsvScreenInvestor &investor : csvScreenInvestors)
        ResearchFailures::shared().forget(account, QString::fromUtf8(investor.link));
    screen.controller()->viewModel()->setShowError(false);
    saved = importCsvScreenExport(screen, user->id.toLower()) && screens::save(&screen, context.folder, QStringLiteral("csv-upload-import-summary.png")) && saved;

    // A change of the queue its settings folder cannot hold: the alert says it is not saved.
    {
        ReadOnlyFolder readOnly(QFileInfo(Defaults::openSettings()->fileName()).absolutePath());
        ResearchQueueStore::shared().setStatus(ResearchQueueStore::shared().entries().value(0).linkedinLink, ConnectionStatus::Pending);
        ResearchQueueStore::waitUntilSaved();
        screens::settle(300);
        saved = readOnly.made() && screens::save(&screen, context.folder, QStringLiteral("csv-upload-queue-not-saved.png")) && saved;
        screen.controller()->dismissError();
    }

    ProcessingStateManager &state = RunCenter::shared().researchProgress();
    state.setTotalProfiles(5);
    state.setCurrentIndex(2);
    state.setEstimatedProgress(0.42);
    state.setIsProcessing(true);
    saved = screens::save(&screen, context.folder, QStringLiteral("csv-upload-running.png")) && saved;
    state.reset();

    // A stopped run whose child still finishes the profile in hand: the start waits for its end.
    QObject stoppingRun;
    if (RunRecord *record = RunCenter::shared().beginRun(RunKind::LongListResearch, &stoppingRun, [] {})) {
        record->requestStop();
        saved = screens::save(&screen, context.folder, QStringLiteral("csv-upload-stopping.png")) && saved;
        RunCenter::shared().endRun(&stoppingRun);
    }

    // A run stopped from another screen: the long list, shown again, says what the Stop left (the
    // two researched rows and the five still waiting above).
    QObject stoppedRun;
    if (RunCenter::shared().beginRun(RunKind::LongListResearch, &stoppedRun, [] {})) {
        RunCenter::shared().endRun(&stoppedRun, RunOutcome{RunEnd::Stopped, ResearchRunWords::stopped(2, 5)});
        CSVUploadView stopped(&selection);
        stopped.resize(1240, 860);
        stopped.show();
        screens::settle(300);
        const auto *summary = stopped.findChild<QWidget *>(QStringLiteral("csvRunSummary"));
        saved = summary && summary->isVisible() && screens::save(&stopped, context.folder, QStringLiteral("csv-upload-stopped-summary.png")) && saved;
    }

    // "Delete all investors from this view" over more people than the table shows asks first.
    QList<InvestorData> many;
    for (int index = 0; index < 1240; ++index)
        many << InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/queued-%1").arg(index));
    ResearchQueueStore::shared().replaceAll(many);
    screens::settle(300);
    screen.findChild<QAbstractButton *>(QStringLiteral("deleteAllInvestorsButton"))->click();
    screens::settle(300);
    auto *question = screen.findChild<QMessageBox *>(QStringLiteral("deleteAllInvestorsQuestion"));
    saved = question && screens::save(question, context.folder, QStringLiteral("csv-delete-all-question.png")) && saved;
    if (question)
        question->findChild<QAbstractButton *>(QStringLiteral("deleteAllCancelButton"))->click();
    screens::settle(100);

    // A long queue still being read at sign-in: the list says so and offers no start yet.
    {
        QueueBeingRead reading(4000);
        CSVUploadView loading(&selection);
        loading.controller()->dismissImportSummary();
        loading.resize(1240, 860);
        loading.show();
        screens::settle(300);
        saved = reading.isLoading() && screens::save(&loading, context.folder, QStringLiteral("csv-upload-loading.png")) && saved;
    }
    ResearchQueueStore::shared().clear();
    ResearchQueueStore::shared().replaceCombinedProfiles({});
    return saved;
}

bool renderColumnSelector(screens::Context &context)
{
    const QStringList headers{QStringLiteral("Full Name"), QStringLiteral("LinkedIn_Link"), QStringLiteral("Connection note"),
                              QStringLiteral("Cold message for the first contact after the connection request was accepted"),
                              QStringLiteral("Company")};
    ColumnSelectorPopupView oneColumn(headers, [](int) {}, [] {});
    oneColumn.resize(650, 550);
    oneColumn.show();
    oneColumn.findChild<QAbstractButton *>(QStringLiteral("columnRow_1"))->click();
    bool saved = screens::save(&oneColumn, context.folder, QStringLiteral("csv-column-selector.png"));

    ColumnSelectorPopupView fourSteps(headers, [](int) {}, [](int, int, int, int) {}, [] {});
    fourSteps.resize(650, 550);
    fourSteps.show();
    fourSteps.findChild<QAbstractButton *>(QStringLiteral("skipResearchToggle"))->click();
    for (int row : {1, 0, 2}) {
        fourSteps.findChild<QAbstractButton *>(QStringLiteral("columnRow_%1").arg(row))->click();
        fourSteps.findChild<QAbstractButton *>(QStringLiteral("confirmButton"))->click();
    }
    fourSteps.findChild<QAbstractButton *>(QStringLiteral("columnRow_3"))->click();
    saved = screens::save(&fourSteps, context.folder, QStringLiteral("csv-column-selector-step4.png")) && saved;

    // A file without a header row is offered by its first row's values, the link suggested; the
    // letters of an 8-bit file outside ASCII show as read in the code page guessed.
    const StrayBytesExport headerlessFile = StrayBytesExport::read(StrayBytesExport::headerlessCodePageBytes);
    ColumnSelectorPopupView headerless(headerlessFile.headers, [](int) {}, [](int, int, int, int) {}, [] {});
    headerless.showFileNotice(headerlessFile.notice);
    headerless.resize(headerless.sizeHint());
    headerless.show();
    saved = screens::save(&headerless, context.folder, QStringLiteral("csv-column-selector-no-header.png")) && saved;

    // A UTF-8 export with a stray byte in one name and Windows punctuation in messages: the rows
    // named, the punctuation said, the import of messages offered.
    const StrayBytesExport strayBytes = StrayBytesExport::read();
    ColumnSelectorPopupView strayChooser(strayBytes.headers, [](int) {}, [](int, int, int, int) {}, [] {});
    strayChooser.showFileNotice(strayBytes.notice);
    strayChooser.resize(strayChooser.sizeHint());
    strayChooser.show();
    saved = strayBytes.notice.codePage && screens::save(&strayChooser, context.folder, QStringLiteral("csv-column-selector-stray-bytes.png")) && saved;

    // A Czech export in Windows-1250: its columns and names read in the code page guessed,
    // which the founder may change in the list.
    const StrayBytesExport czech = StrayBytesExport::read(StrayBytesExport::czechCodePageBytes);
    ColumnSelectorPopupView czechChooser(czech.headers, [](int) {}, [](int, int, int, int) {}, [] {});
    czechChooser.showFileNotice(czech.notice);
    czechChooser.resize(czechChooser.sizeHint());
    czechChooser.show();
    return czech.notice.codePage && screens::save(&czechChooser, context.folder, QStringLiteral("csv-column-selector-code-page.png")) && saved;
}

bool renderLimitPopups(screens::Context &context)
{
    QWidget host;
    host.resize(900, 700);
    host.show();
    DailyLimitWarningPopupView daily(&host, [] {}, [] {});
    daily.setPresented(true);
    bool saved = screens::save(&host, context.folder, QStringLiteral("csv-daily-limit-popup.png"));
    daily.setPresented(false);

    qint64 cooldown = 300;
    BatchLimitPopupView batch(&host, {[&cooldown] { return cooldown; }, [&cooldown](qint64 value) { cooldown = value; }}, [] {}, [] {});
    batch.setPresented(true);
    saved = screens::save(&host, context.folder, QStringLiteral("csv-batch-limit-popup.png")) && saved;
    batch.setPresented(false);
    return saved;
}

const screens::Registration csvScreen(130, "csv-upload", renderCsvScreen);
const screens::Registration csvColumnSelector(131, "csv-column-selector", renderColumnSelector);
const screens::Registration csvLimitPopups(132, "csv-limit-popups", renderLimitPopups);

} // namespace
