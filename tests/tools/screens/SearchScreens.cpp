// The investor search's filter popovers, the fit-score popover with and without fit scores,
// the bulk-add panel with its count and the quick detail sheet of a demo investor, each drawn
// over a stand-in for the table they open from; then the screen itself on the demo directory
// (matched, researched and shortlisted rows), its placeholder, its error panel and a Match
// under way.
#include "ScreenGallery.h"

#include "app/MainWindow.h"
#include "features/search/AddBulkPopover.h"
#include "features/search/AngelInvestorDetailView.h"
#include "features/search/ColumnFilterActions.h"
#include "features/search/ColumnHeaderWithFilter.h"
#include "features/search/ColumnHeaderWithScoreFilter.h"
#include "features/search/ExploreInvestorsView.h"
#include "features/search/FilterPopover.h"
#include "features/search/HierarchicalFilterPopover.h"
#include "features/search/InvestorTypeFilterPopover.h"
#include "features/search/ScoreFilterPopover.h"
#include "features/search/ShortlistToggle.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "support/StoppedBackend.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTcpServer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <iostream>

namespace {

using namespace ColumnFilterActions;

// A grey table stand-in with the column headers on top and the popover below them.
bool saveOverTable(QWidget *popover, ExploreInvestorsViewModel &model, const QDir &folder, const QString &name)
{
    // The table lives on the stack and becomes the popover's parent, so the popover is deleted
    // when this function returns. Callers therefore pass one made with new, never free it, and
    // must not use it again afterwards.
    QWidget table;
    table.setObjectName(QStringLiteral("tableStandIn"));
    table.setStyleSheet(QStringLiteral("#tableStandIn { background: #F4F4F4; }"));
    auto *stack = new QVBoxLayout(&table);
    auto *headers = new QHBoxLayout;
    // The headers read the same model as the popover, so they show which columns have active
    // filters in each picture.
    headers->addWidget(new ColumnHeaderWithFilter(nameColumn, 154, Qt::AlignLeading, FilterType::InvestorType, &model, [] {}));
    headers->addWidget(new ColumnHeaderWithFilter(roleColumn, 250, Qt::AlignLeading, FilterType::Standard, &model, [] {}));
    headers->addWidget(new ColumnHeaderWithFilter(locationColumn, 180, Qt::AlignLeading, FilterType::Hierarchical, &model, [] {}));
    headers->addWidget(new ColumnHeaderWithFilter(categoriesColumn, 250, Qt::AlignLeading, FilterType::Hierarchical, &model, [] {}));
    headers->addWidget(new ColumnHeaderWithScoreFilter(&model, QStringLiteral("Investor Fit"), 200, Qt::AlignCenter));
    headers->addStretch(1);
    stack->addLayout(headers);
    popover->setParent(&table);
    stack->addWidget(popover, 0, Qt::AlignLeft | Qt::AlignTop);
    stack->addStretch(1);
    table.resize(1200, 760);
    table.show();
    // The pause gives work the popover has scheduled, such as the bulk panel's count, time to
    // arrive before the picture.
    screens::settle(500);
    return screens::save(&table, folder, name);
}

// Stores one match for the signed-in founder; the defaults suit the detail sheet, while the search
// screen passes its own scores. It inserts and does not upsert, and the callers pick different
// positions in the directory.
QCoro::Task<bool> storeScreenMatch(QUuid investor, double score = 0.86, bool isMatch = true)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        co_return false;
    // The reasoning has an opening sentence and then three lines that each start with a different
    // list mark, so the detail sheet is drawn with all three forms.
    const QJsonObject row{{QStringLiteral("user_id"), user->id},
                          {QStringLiteral("investor_id"), investor.toString(QUuid::WithoutBraces)},
                          {QStringLiteral("similarity_score"), score},
                          {QStringLiteral("is_match"), isMatch},
                          {QStringLiteral("reasoning"), QStringLiteral("Backs early climate hardware and knows the farm market.\n"
                                                                       "\u2022 Led two seed rounds in energy storage\n"
                                                                       "- Sits on the board of an agritech cooperative\n"
                                                                       "* Prefers founders selling to businesses")}};
    const auto stored = co_await AuthService::shared().supabase()->from(QStringLiteral("matched_investors")).insert(row).execute();
    co_return bool(stored);
}

// One model is carried through all the popovers, so the order matters: filters are set first, the
// score popover is drawn before a match exists, and again once one has been stored.
bool renderSearchFilters(screens::Context &context)
{
    ExploreInvestorsViewModel model;
    screens::awaited(model.loadInvestors());
    if (model.investors().isEmpty()) {
        std::cerr << "the demo directory listed no investors" << std::endl;
        return false;
    }
    addTerm(model, roleColumn, QStringLiteral("partner"));
    addTerm(model, locationColumn, QStringLiteral("Lisbon"));
    addTerm(model, nameColumn, QStringLiteral("Capital"));
    // The filter added above is toggled by its id, so the role list must not be empty here.
    toggleValue(model, roleColumn, model.filters().roleFilters.first().id);
    // Position 2 is the third location group. All its children are toggled at once, and the third
    // parent row is opened below for its picture.
    toggleAllChildren(model, locationColumn, 2, *model.filters().locationFilters.at(2).children);
    setInvestorTypes(model, true, false);
    model.updateActiveFilters(false);

    bool saved = saveOverTable(new FilterPopover(roleColumn, &model, [] {}), model, context.folder, QStringLiteral("search-filter-role.png"));
    auto *location = new HierarchicalFilterPopover(locationColumn, &model, [] {});
    // The row is clicked before the popover is placed over the table, so the group is already open
    // when it is drawn; the categories popover does the same with its first row.
    location->findChildren<QPushButton *>(QStringLiteral("parentRow")).at(2)->click();
    saved = saveOverTable(location, model, context.folder, QStringLiteral("search-filter-location.png")) && saved;
    auto *categories = new HierarchicalFilterPopover(categoriesColumn, &model, [] {});
    categories->findChildren<QPushButton *>(QStringLiteral("parentRow")).first()->click();
    saved = saveOverTable(categories, model, context.folder, QStringLiteral("search-filter-categories.png")) && saved;
    saved = saveOverTable(new InvestorTypeFilterPopover(nameColumn, &model, [] {}), model, context.folder, QStringLiteral("search-filter-type.png")) && saved;
    // This has to come before the match is stored below, since a single stored match is enough to
    // give the founder fit scores.
    saved = saveOverTable(new ScoreFilterPopover(&model), model, context.folder, QStringLiteral("search-score-no-scores.png")) && saved;

    const AngelInvestor investor = model.investors().first();
    if (!screens::awaited(storeScreenMatch(investor.id))) {
        std::cerr << "could not store a match for the detail sheet" << std::endl;
        return false;
    }
    // The model does not learn of the new row by itself, so it is asked to check again before the
    // same popover is drawn with scores.
    screens::awaited(model.checkInvestorFitScores());
    saved = saveOverTable(new ScoreFilterPopover(&model), model, context.folder, QStringLiteral("search-score.png")) && saved;

    auto *bulk = new AddBulkPopover(&model);
    // The count is only scheduled here. It is worked out later in the event loop, while
    // saveOverTable pauses before drawing.
    bulk->viewModel()->scheduleCountUpdate(60.0);
    saved = saveOverTable(bulk, model, context.folder, QStringLiteral("search-bulk-add.png")) && saved;
    auto *failedBulk = new AddBulkPopover(&model);
    {
        // The backend is stopped just for this block, so the adding fails inside it and the
        // backend is available again for everything after.
        const StoppedBackend stopped;
        screens::awaited(failedBulk->viewModel()->addAllMatchingToShortlist());
    }
    saved = saveOverTable(failedBulk, model, context.folder, QStringLiteral("search-bulk-add-failed.png")) && saved;

    // This is the investor the match was stored for, so the sheet has a score and reasoning to
    // show.
    AngelInvestorDetailView sheet(investor, [] {}, SearchContext::fromAuthService().session);
    sheet.resize(context.window.size());
    sheet.show();
    screens::settle(600);
    return screens::save(&sheet, context.folder, QStringLiteral("search-detail-sheet.png")) && saved;
}

const screens::Registration searchFilters(110, "search-filters", renderSearchFilters);

// Stores a research result for an investor. It is tied to the investor by profile address and not
// by id, so only investors with a LinkedIn address can be given one.
QCoro::Task<bool> storeScreenResearch(QString profileUrl)
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    if (!user)
        co_return false;
    const QJsonObject row{{QStringLiteral("user_id"), user->id},
                          {QStringLiteral("profile_url"), profileUrl},
                          {QStringLiteral("final_similarity_score"), 0.74},
                          {QStringLiteral("short_reason"), QStringLiteral("Wrote two seed cheques into battery storage last year.")},
                          {QStringLiteral("archived"), false}};
    const auto stored = co_await AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).insert(row).execute();
    co_return bool(stored);
}

// Waits at most five seconds and does not say whether the condition was met. A screen that never
// gets ready is therefore still drawn, in whatever state it has reached.
void waitUntilSearchScreen(const std::function<bool()> &done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The signed-in founder's search over another client: one that never answers, or one that fails.
SearchContext searchScreenContextOver(BackendClient *client)
{
    // Only the client in this copy of the context is replaced; the founder's session stays
    // otherwise the same. The context holds a plain pointer, so the client has to outlive the view
    // that uses it.
    SearchContext searchContext = SearchContext::fromAuthService();
    searchContext.session.client = client;
    return searchContext;
}

// Can be called again with a view that is already showing, which is how the expanded and matching
// pictures reuse the loaded screen.
bool saveSearchScreen(ExploreInvestorsView &view, const QDir &folder, const QString &name, const std::function<bool()> &ready)
{
    view.resize(1300, 860);
    view.show();
    waitUntilSearchScreen(ready);
    // The data being ready does not mean that the rows are drawn, so the layout gets a further
    // moment.
    screens::settle(400);
    return screens::save(&view, folder, name);
}

bool renderSearchScreen(screens::Context &context)
{
    // The filter groups above leave their filters saved: the screen starts from none.
    Defaults::standard().remove(SearchContext::fromAuthService().userKey(QStringLiteral("SavedFilters")));
    // The server accepts connections at the system level but nothing reads or answers them, so
    // requests stay open and the screen keeps its placeholder. It is declared before the client
    // and view that depend on it.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    BackendClient stalled(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), QStringLiteral("anon"));
    bool saved = false;
    {
        // The inner block destroys the view before the client it points to, and ends its pending
        // loads before the next screen is built.
        ExploreInvestorsView loading(new ExploreInvestorsScreenViewModel(searchScreenContextOver(&stalled)));
        // The condition is never true, so this picture takes the full five seconds of the wait.
        // That shows the placeholder lasting and not just its first moment.
        saved = saveSearchScreen(loading, context.folder, QStringLiteral("search-screen-loading.png"), [] { return false; });
    }
    // Nothing normally listens on this port, so connections are refused at once and the screen
    // goes to its error instead of staying in its placeholder.
    BackendClient refused(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"));
    {
        ExploreInvestorsView failed(new ExploreInvestorsScreenViewModel(searchScreenContextOver(&refused)));
        saved = saveSearchScreen(failed, context.folder, QStringLiteral("search-screen-error.png"),
                                 [&failed] { return failed.screenModel()->model().error().has_value(); }) && saved;
    }

    // This model only serves to choose investors and prepare their data. The view further down has
    // a model of its own and loads everything afresh.
    ExploreInvestorsViewModel directory;
    screens::awaited(directory.loadInvestors());
    // Positions 1 to 4 are used below, and the wait for the finished screen asks for the same
    // minimum of six.
    if (directory.investors().size() < 6) {
        std::cerr << "the demo directory listed too few investors" << std::endl;
        return false;
    }
    const QList<AngelInvestor> investors = directory.investors();
    // Each investor shows one kind of row: position 1 a match at 0.72, position 2 a non-match at
    // 0.38, position 3 a research result. The chain stops at the first failure, and the LinkedIn
    // address is checked before it is dereferenced.
    if (!screens::awaited(storeScreenMatch(investors.at(1).id, 0.72, true)) || !screens::awaited(storeScreenMatch(investors.at(2).id, 0.38, false))
        || !investors.at(3).linkedin || !screens::awaited(storeScreenResearch(*investors.at(3).linkedin))) {
        std::cerr << "could not store the matches and research of the search screen" << std::endl;
        return false;
    }
    // Position 4 becomes the shortlisted row. Like the stored rows, this is done before the view
    // is made.
    ShortlistToggle::toggle(directory, investors.at(4));

    ExploreInvestorsView view;
    ExploreInvestorsScreenViewModel *screen = view.screenModel();
    // The directory, the fit scores and the research results arrive separately, so all three are
    // waited for. Asking for the fit of position 2 makes sure that a non-match is loaded too.
    saved = saveSearchScreen(view, context.folder, QStringLiteral("search-screen.png"), [screen, &investors] {
        return screen->model().investors().size() >= 6 && screen->fitCache().fitFor(investors.at(2).id).has_value()
               && !screen->model().processedInvestorData().isEmpty();
    }) && saved;
    // The matched investor's row is opened for one picture and closed again after it, so the
    // matching picture starts from the plain table.
    screen->toggleRowExpanded(investors.at(1).id);
    saved = saveSearchScreen(view, context.folder, QStringLiteral("search-screen-expanded.png"), [] { return true; }) && saved;
    screen->toggleRowExpanded(investors.at(1).id);

    // The flag is set by hand, so the screen looks busy without a Match really running. The
    // service is shared by the process, so it is cleared again for the screens that follow.
    LLMMatchingService::shared().setIsRunningMatching(true);
    saved = saveSearchScreen(view, context.folder, QStringLiteral("search-screen-matching.png"), [] { return true; }) && saved;
    LLMMatchingService::shared().setIsRunningMatching(false);
    return saved;
}

// Registered apart from the filter popovers, so the two can be drawn independently; the renderer
// clears the saved filters and stores its own rows instead of relying on the other.
const screens::Registration searchScreen(115, "search-screen", renderSearchScreen);

} // namespace
