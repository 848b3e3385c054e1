// The investor shortlist: its empty, ready, loaded, no-match and error states, rows of every kind
// (keywords, score, "No score", inactive, no longer available, expanded), the placeholder rows of a
// research run, the selection menu, the score popover and every popup.
#include "QueueBeingRead.h"
#include "ScreenGallery.h"

#include "EmbeddedBackend.h"
#include "features/shortlist/AddInvestorsTriagePopupView.h"
#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableImports.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "features/shortlist/InvestorTableScoreFilterHeader.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ManualLinkedInEntryPopupView.h"
#include "features/shortlist/ProcessingQueuePopupView.h"
#include "features/shortlist/QueuedInvestorNames.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "ui/CompatiblePopover.h"
#include "ui/NoticeStrip.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <iostream>

namespace {

// One investor as plain literals, read as UTF-8 and turned into a linkedin_profiles row by
// storeShortlistScreenRows().
struct ShortlistScreenRow
{
    const char *name;
    const char *headline;
    const char *location;
    double score; // 0: none
    const char *keywords; // comma-separated enrichment keywords, or empty
    const char *status;
    bool contact;
};

// Each row brings a case of its own: a plain contact, a score with three decimals, no score,
// eleven keywords with one very long among them, and a headline saying the investor is no longer
// active. The statuses differ as well. The profile link is made from the name, so names must stay
// unique.
const ShortlistScreenRow shortlistScreenRows[] = {
    {"Maren Holt", "Partner at Northwind Ventures", "Berlin, Germany", 0.82, "", "ToBeContacted", true},
    {"Tobias Quent", "Angel investor, ex-CTO at Brightloop", "Lisbon, Portugal", 0.649, "", "connection request sent", false},
    {"Elena Sorvik", "Managing Director, Fjord Capital", "Oslo, Norway", 0.0, "", "Next Step Call", false},
    {"Ravi Andersen", "Principal at Lumen Seed", "London, United Kingdom", 0.57, "SaaS,Developer tools and infrastructure for regulated industries,AI,Fintech,Climate,B2B,Marketplaces,Health,Robotics,Mobility,Edtech",
     "Won", true},
    {"Clara Wexford", "This investor is no longer active", "Paris, France", 0.7, "", "Lost", false},
};

// Wraps the keywords as the JSON text the company column holds: "SaaS,AI" gives
// {"org":{"enhanced_keywords":["SaaS","AI"]}}. The text is split at each comma without trimming,
// so a keyword can hold no comma and needs no space after one. No keywords give an empty string,
// which tells the caller to leave the column out.
QString shortlistCompanyData(const QString &keywords)
{
    if (keywords.isEmpty())
        return {};
    QJsonArray list;
    for (const QString &keyword : keywords.split(QLatin1Char(',')))
        list.append(keyword);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("org"), QJsonObject{{QStringLiteral("enhanced_keywords"), list}}}}).toJson(QJsonDocument::Compact));
}

// Collects the five rows of the table and a sixth for a missing profile, and sends them in a
// single insert, so one answer covers them all.
QCoro::Task<bool> storeShortlistScreenRows(QString userId)
{
    QJsonArray rows;
    for (const ShortlistScreenRow &screenRow : shortlistScreenRows) {
        const QString name = QString::fromUtf8(screenRow.name);
        QJsonObject row{{QStringLiteral("user_id"), userId},
                        {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("headline"), QString::fromUtf8(screenRow.headline)},
                        {QStringLiteral("location"), QString::fromUtf8(screenRow.location)},
                        {QStringLiteral("reason"), QStringLiteral("Backs developer tools at seed • Led two rounds in AI infrastructure • Writes first cheques up to 250k")},
                        {QStringLiteral("short_reason"), QStringLiteral("Backs developer tools at seed; led two AI infrastructure rounds and writes first cheques.")},
                        {QStringLiteral("summary"), QStringLiteral("Former operator who now invests in technical founders across Europe.")},
                        {QStringLiteral("outreach_status"), QString::fromUtf8(screenRow.status)},
                        {QStringLiteral("contact"), screenRow.contact},
                        {QStringLiteral("archived"), false}};
        // A score of 0 leaves the column out instead of storing a zero, which is how Elena Sorvik
        // comes to have no score.
        if (screenRow.score > 0)
            row.insert(QStringLiteral("final_similarity_score"), screenRow.score);
        const QString company = shortlistCompanyData(QString::fromUtf8(screenRow.keywords));
        if (!company.isEmpty()) {
            row.insert(QStringLiteral("raw_apollo_company_data"), company);
            // The people column goes in beside the company one, as an empty object, and only for a
            // row with keywords.
            row.insert(QStringLiteral("raw_apollo_people_data"), QStringLiteral("{}"));
        }
        rows.append(row);
    }
    // The investor who is no longer available: the name says so, and headline, score and status
    // are left out.
    rows.append(QJsonObject{{QStringLiteral("user_id"), userId},
                            {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/gone-investor")},
                            {QStringLiteral("name"), QStringLiteral("Profile not found")},
                            {QStringLiteral("archived"), false}});
    BackendClient *client = AuthService::shared().supabase();
    // A plain insert, not an upsert, so renderShortlist() archives the founder's older rows before
    // calling this.
    const auto inserted = co_await client->from(QStringLiteral("linkedin_profiles")).insert(rows).execute();
    co_return inserted.ok();
}

// Sets the archived flag on all of this founder's rows, whoever stored them, and deletes none. The
// result is not looked at, so a failure here goes unreported.
QCoro::Task<> archiveShortlistScreenRows(QString userId)
{
    const QJsonObject archiving{{QStringLiteral("archived"), true}};
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.update(archiving).eq(QStringLiteral("user_id"), userId).returningNothing();
    co_await query.execute();
}

// Loads the rows to the end before refreshing the queue's counts, so a picture taken next shows
// both.
void loadShortlistScreen(InvestorTableView &screen)
{
    screens::awaited(screen.viewModel()->loadInvestors());
    screen.processingQueue()->updateQueueCounts();
}

// Expects a loaded screen. Each popup is closed before the next is shown so that no two lie over
// each other, and the screen is handed back with none open.
bool renderShortlistPopups(screens::Context &context, InvestorTableView &screen)
{
    bool saved = true;
    screen.showAddInvestorsTriagePopup();
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-add-investors.png")) && saved;
    screen.addInvestorsTriagePopup()->setPresented(false);
    screen.showManualLinkedInEntryPopup();
    auto *entry = static_cast<ManualLinkedInEntryPopupView *>(screen.manualLinkedInEntryPopup());
    auto *field = entry->findChild<QLineEdit *>(QStringLiteral("linkedInUrlField"));
    for (const char *link : {"https://www.linkedin.com/in/maren-holt", "linkedin.com/in/tobias-quent", "https://www.linkedin.com/company/acme"}) {
        field->setText(QString::fromUtf8(link));
        entry->addUrl();
    }
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-add-links.png")) && saved;
    // The longest refusal: a Sales Navigator link, with the way to the profile's own link.
    field->setText(QStringLiteral("https://www.linkedin.com/sales/lead/ACwAAB12345,NAME_SEARCH"));
    entry->addUrl();
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-add-links-sales-navigator.png")) && saved;
    entry->setPresented(false);
    screen.showProcessingQueuePopup();
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-queue-popup.png")) && saved;
    // Opened by an import, the popup repeats the line it covers.
    static_cast<ProcessingQueuePopupView *>(screen.processingQueuePopup())
        ->setImportSummary(QStringLiteral("Added 2 people to research; 1 was already there; 1 was already on your shortlist. Skipped 2 rows: "
                                          "1 LinkedIn page that isn’t a profile, 1 with letters that can’t be read (line 7). Save the file as "
                                          "“CSV UTF-8” from your spreadsheet program and import it again."));
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-queue-popup-after-import.png")) && saved;
    screen.processingQueuePopup()->setPresented(false);
    screen.showAddInvestorsTriagePopup();
    // Set after the popup is shown, since it is a property of that popup and not of the screen.
    static_cast<AddInvestorsTriagePopupView *>(screen.addInvestorsTriagePopup())->setUploadAvailable(false);
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-add-investors-while-importing.png")) && saved;
    screen.addInvestorsTriagePopup()->setPresented(false);
    return saved;
}

// A file of people with the founder's messages, one of them twice, one with a letter no code page
// can be told from, stored through the screen's import without research: its line.
bool importShortlistMessages(InvestorTableView &screen, const QTemporaryDir &folder)
{
    // The first names are proper UTF-8, but the lone byte F6 in the last row is not, so the file
    // as a whole cannot be read as UTF-8. A hex escape takes in every hex digit that follows it,
    // so when changing a name, end the literal after the escape if the next letter is one of a to
    // f.
    const QUrl file = screens::writeFile(folder, QStringLiteral("messages.csv"),
                                         "LinkedIn,Name,Connect,Cold\r\n"
                                         "https://www.linkedin.com/in/lena-sorensen,Lena S\xC3\xB8rensen,Hi Lena,Coffee in Copenhagen?\r\n"
                                         "https://dk.linkedin.com/in/lena-sorensen/,Lena,Hi again,Tea?\r\n"
                                         "https://www.linkedin.com/in/piotr-nowak,Piotr Nowak,Cze\xC5\x9B\xC4\x87 Piotr,Kawa?\r\n"
                                         "https://www.linkedin.com/in/bjorn-ek,Bj\xF6rn Ek,Hej,Fika?\r\n");
    if (file.isEmpty())
        return false;
    InvestorTableImports *imports = screen.imports();
    // The headers have to be loaded before the rows are processed. That step is followed by
    // closing the column selector, because the columns are given directly below: 0 link, 1 name, 2
    // and 3 the two messages.
    screens::awaited(imports->loadCSVHeaders(file));
    screen.viewModel()->setShowColumnSelectorPopup(false);
    screens::awaited(imports->processCSVWithSkipResearch({0, 1, 2, 3}));
    screens::settle(300);
    const auto *notice = screen.findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
    // The four data rows make three people: lena-sorensen appears twice, once with the "dk." host
    // and a closing slash, and counts once. The check covers only the start of the line, so the
    // rest of its wording may change.
    return notice && notice->message().startsWith(QStringLiteral("Added 3 people to your shortlist"));
}

// Takes the screen through its states in an order that matters, since the queue, the stored rows
// and the backend are shared by all the views made here. A failed picture is remembered and the
// rest still taken; only a missing user or rows that could not be stored end the group early.
bool renderShortlist(screens::Context &context)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        return false;
    const QString userId = user->id.toLower();
    bool saved = true;
    // The queue starts empty, whatever earlier groups left in it, then holds three links alone.
    ResearchQueueStore::shared().reloadForCurrentUser();
    ResearchQueueStore::shared().clear();
    {
        // The block destroys this view before links are put in the queue, so it never has to
        // follow the change.
        InvestorTableView empty;
        empty.resize(1400, 860);
        empty.show();
        loadShortlistScreen(empty);
        saved = screens::save(&empty, context.folder, QStringLiteral("shortlist-empty.png")) && saved;
    }
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/jonas-brekke")),
                                         InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ines-amaral")),
                                         InvestorData::pending(QStringLiteral("linkedin.com/in/felix_ortmann"))});
    {
        InvestorTableView ready;
        ready.resize(1400, 860);
        ready.show();
        loadShortlistScreen(ready);
        saved = screens::save(&ready, context.folder, QStringLiteral("shortlist-ready.png")) && saved;
        // A start while the last run, stopped, still finishes the profile in hand says so.
        QObject stoppingRun;
        // The local object stands for the run's owner, and nothing is really researched. Asking
        // the record to stop without ending the run keeps it in the stopping state that the
        // refused start needs. If no run could begin, this picture is skipped and the group does
        // not fail for it.
        if (RunRecord *record = RunCenter::shared().beginRun(RunKind::LongListResearch, &stoppingRun, [] {})) {
            record->requestStop();
            screens::awaited(ready.processingQueue()->startManualProcessing());
            screens::settle(300);
            saved = screens::save(&ready, context.folder, QStringLiteral("shortlist-start-while-stopping.png")) && saved;
            // Ends the run under the same address it was begun with, before that object goes out
            // of scope; otherwise the run would stay open for the groups that follow.
            RunCenter::shared().endRun(&stoppingRun);
        }
    }
    // Rows earlier groups stored for these people (the servers keep one row per person) go first.
    screens::awaited(archiveShortlistScreenRows(userId));
    if (!screens::awaited(storeShortlistScreenRows(userId))) {
        std::cerr << "could not store the shortlist's rows" << std::endl;
        return false;
    }
    // This one view serves from here to the error picture, so each step below has to undo its
    // selection, filter or popup before the next.
    InvestorTableView screen;
    screen.resize(1440, 900);
    screen.show();
    loadShortlistScreen(screen);
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-table.png")) && saved;
    // How a finished queue run ends: the sync has taken the three links it researched out of the
    // queue, and its line says so until the next run begins.
    if (auto *notice = screen.findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"))) {
        // The entries are kept aside while the queue is emptied for the picture and put back
        // afterwards, because the running table further down shows them as placeholders.
        const QList<InvestorData> queued = ResearchQueueStore::shared().entries();
        ResearchQueueStore::shared().replaceAll({});
        screens::settle();
        notice->setMessage(QStringLiteral("Research finished: 3 investors researched."));
        notice->setTone(NoticeStrip::Tone::Done);
        notice->show();
        saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-research-finished.png")) && saved;
        notice->hide();
        saved = ResearchQueueStore::shared().replaceAll(queued) && saved;
        screens::settle();
    }
    // The menu is rebuilt after the selection, so that its entries are made for the selected rows.
    screen.viewModel()->selectAll(screen.filteredInvestors());
    screen.table()->headerRow()->rebuildSelectionMenu();
    QMenu *menu = screen.table()->headerRow()->selectionMenu();
    // The menu is never popped up, so it has to be given its size by hand before it is pictured.
    menu->adjustSize();
    saved = screens::save(menu, context.folder, QStringLiteral("shortlist-selection-menu.png")) && saved;
    screen.viewModel()->deselectAll();
    InvestorTableScoreFilterHeader *score = screen.table()->headerRow()->scoreHeader();
    score->setShowFilters(true);
    // The popover's frame is pictured by itself. With no frame there is no picture, and the result
    // stays as it was.
    if (QWidget *popover = score->popover()->popupFrame())
        saved = screens::save(popover, context.folder, QStringLiteral("shortlist-score-popover.png")) && saved;
    score->setShowFilters(false);
    saved = renderShortlistPopups(context, screen) && saved;
    screen.setSearchQuery(QStringLiteral("nobody by this name"));
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-no-match.png")) && saved;
    // The search has to be cleared, since filteredInvestors() below would otherwise give the
    // running table no rows.
    screen.setSearchQuery({});

    // The table during a research run: the researched rows, an expanded one, then the queued placeholders.
    ShortlistTableModel running;
    QueuedInvestorNames names;
    InvestorTableList table(screen.viewModel(), running, names);
    const QList<Investor> shown = screen.filteredInvestors().mid(0, 3);
    running.setRows(shown, ResearchQueueStore::shared().entries());
    // The first and third rows are expanded, with a closed one between them. The check keeps at(2)
    // within range: with fewer than three rows none is expanded and the table is still pictured.
    if (shown.size() == 3)
        running.setExpanded({shown.at(0).supabaseId(), shown.at(2).supabaseId()});
    table.setContent(ShortlistStates::TableContent::List);
    table.resize(1440, 900);
    table.show();
    saved = screens::save(&table, context.folder, QStringLiteral("shortlist-running-rows.png")) && saved;

    // The folder and the file in it are removed when this object goes, at the end of the function.
    QTemporaryDir files;
    saved = importShortlistMessages(screen, files) && screens::save(&screen, context.folder, QStringLiteral("shortlist-import-summary.png")) && saved;

    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    // The port is noted before the stop, so the backend can be started again where the client
    // already looks for it.
    const quint16 port = backend->port();
    backend->stop();
    screens::awaited(screen.viewModel()->loadInvestors());
    saved = screens::save(&screen, context.folder, QStringLiteral("shortlist-error.png")) && saved;
    // The restart is part of the result and has to come before the loads and the archiving below,
    // which need a backend that answers.
    saved = backend->start(AppSettings::shared().dataDirectory(), port) && saved;

    // A long queue still being read at sign-in: the queue's status and its popup say so.
    {
        // Lives as long as the block, so the queue counts as being read for both pictures.
        // isLoading() is asked just before each one: if the reading has already ended, the group
        // fails instead of saving a picture of the wrong state.
        QueueBeingRead reading(4000);
        InvestorTableView loading;
        loading.resize(1440, 900);
        loading.show();
        loadShortlistScreen(loading);
        saved = reading.isLoading() && screens::save(&loading, context.folder, QStringLiteral("shortlist-queue-loading.png")) && saved;
        loading.showProcessingQueuePopup();
        saved = reading.isLoading() && screens::save(&loading, context.folder, QStringLiteral("shortlist-queue-popup-loading.png")) && saved;
        loading.processingQueuePopup()->setPresented(false);
    }

    // Leaves later groups no unarchived rows of this founder, an empty queue and no combined
    // profiles.
    screens::awaited(archiveShortlistScreenRows(userId));
    ResearchQueueStore::shared().clear();
    ResearchQueueStore::shared().replaceCombinedProfiles({});
    return saved;
}

// Place 180 puts the group after the one at 20, which signs the founder up; without a signed-in
// user renderShortlist() returns false at once.
const screens::Registration shortlist(180, "investor-shortlist", renderShortlist);

} // namespace
