/*
 * Turns the state of the investor list, the fit cache, the match engine and the tour into what the
 * search screen draws: row cells, captions, footer texts and enabled states. Changes arrive as
 * signals from those objects and leave as a few signals of its own, separating changes of the rows
 * from changes of what surrounds them. User actions travel the other way, mostly into the list
 * model, whose signals then bring the result back. The ids last shown are kept here, so a grown
 * list can be announced as an addition instead of a reset.
 */
#include "features/search/ExploreInvestorsScreenViewModel.h"

#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/ShortlistToggle.h"
#include "models/CountText.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"
#include "services/tour/OnboardingTooltipManager.h"

#include <QTimer>

// The model and the fit cache are children of this object, so Qt deletes them with it. Both exist
// before the observe calls, which connect to them and may already use them.
ExploreInvestorsScreenViewModel::ExploreInvestorsScreenViewModel(SearchContext context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_model(new ExploreInvestorsViewModel(context, this))
    , m_fitCache(new InvestorFitCache(context, this))
{
    // Read once by hand, because filters already in the model send no change signal.
    m_selectedIndustryNames = InvestorRowCells::selectedIndustryNames(m_model->filters().industryFilters);
    // Recorded before observeModel connects the animation, so its first signal is compared with
    // the true starting state.
    m_cellAnimationState = {GlobalProcessingAnimation::shared().isProcessingActive(), GlobalProcessingAnimation::shared().hasCompletedFullCycle()};
    observeModel();
    observeEngine();
    observeNotifications();
    connect(&OnboardingTooltipManager::shared(), &OnboardingTooltipManager::stateChanged, this,
            &ExploreInvestorsScreenViewModel::screenChanged);
}

ExploreInvestorsScreenViewModel::~ExploreInvestorsScreenViewModel() = default;

// What stands around the table is refreshed through screenChanged and what the cells show through
// rowsChanged. The fit cache names the investors concerned, so only their rows need redrawing.
void ExploreInvestorsScreenViewModel::observeModel()
{
    ExploreInvestorsViewModel *model = m_model;
    connect(model, &ExploreInvestorsViewModel::investorsChanged, this, &ExploreInvestorsScreenViewModel::investorsChanged);
    // The braced list deduces one pointer type for all its entries, so a signal with a different
    // signature has to be connected separately.
    for (auto signal : {&ExploreInvestorsViewModel::isLoadingChanged, &ExploreInvestorsViewModel::isLoadingMoreChanged,
                        &ExploreInvestorsViewModel::errorChanged, &ExploreInvestorsViewModel::totalCountChanged,
                        &ExploreInvestorsViewModel::scoreSortChanged, &ExploreInvestorsViewModel::hasInvestorFitScoresChanged,
                        &ExploreInvestorsViewModel::searchQueryChanged, &ExploreInvestorsViewModel::activeFiltersChanged})
        connect(model, signal, this, &ExploreInvestorsScreenViewModel::screenChanged);
    connect(model, &ExploreInvestorsViewModel::addedInvestorsChanged, this, &ExploreInvestorsScreenViewModel::rowsChanged);
    connect(model, &ExploreInvestorsViewModel::processedInvestorsChanged, this, &ExploreInvestorsScreenViewModel::rowsChanged);
    // The names are renewed before the signal, since cells redrawn in answer to it read them
    // through cellsFor.
    connect(model, &ExploreInvestorsViewModel::filtersChanged, this, [this] {
        m_selectedIndustryNames = InvestorRowCells::selectedIndustryNames(m_model->filters().industryFilters);
        Q_EMIT rowsChanged();
    });
    connect(m_fitCache, &InvestorFitCache::fitsChanged, this, &ExploreInvestorsScreenViewModel::rowsOfInvestorsChanged);
    connect(&GlobalProcessingAnimation::shared(), &GlobalProcessingAnimation::changed, this,
            &ExploreInvestorsScreenViewModel::animationChanged);
}

// Rows depend on just these two flags of the animation, so its other changes do not cause a
// redraw.
void ExploreInvestorsScreenViewModel::animationChanged()
{
    const GlobalProcessingAnimation &animation = GlobalProcessingAnimation::shared();
    const std::pair state{animation.isProcessingActive(), animation.hasCompletedFullCycle()};
    if (state == m_cellAnimationState)
        return;
    m_cellAnimationState = state;
    Q_EMIT rowsChanged();
}

// Tells a grown list from a replaced one by comparing ids with those last shown. From A, B to A,
// B, C, D it announces rows 2 to 3 as appended; from A, B to A, C, D it announces a reset.
void ExploreInvestorsScreenViewModel::investorsChanged()
{
    const QList<AngelInvestor> &investors = m_model->investors();
    const qsizetype shown = m_shownOrder.size();
    // The list must be strictly longer. The same ids in the same number count as a reset, so rows
    // whose contents changed are drawn again.
    bool appended = investors.size() > shown;
    for (qsizetype index = 0; appended && index < shown; ++index)
        appended = investors.at(index).id == m_shownOrder.at(index);
    const qsizetype firstNew = appended ? shown : 0;
    if (!appended) {
        m_shownOrder.clear();
        m_shownIds.clear();
    }
    QList<QUuid> fresh;
    fresh.reserve(investors.size() - firstNew);
    for (qsizetype index = firstNew; index < investors.size(); ++index) {
        const QUuid &id = investors.at(index).id;
        // The ordered list and the set always receive the same ids: the order serves this
        // comparison and the fit reload after a run, the set the quick lookup in
        // investorProcessed.
        fresh.append(id);
        m_shownOrder.append(id);
        m_shownIds.insert(id);
    }
    if (appended)
        Q_EMIT investorsAppended(int(firstNew), int(investors.size() - 1));
    else
        Q_EMIT investorsReset();
    // After an append only the new ids are requested; after a reset that is the whole list.
    m_fitCache->loadSoon(fresh);
    Q_EMIT screenChanged();
}

// Loading takes precedence over an error, and an error over the table, so an error is not shown
// while a reload replaces the list.
ExploreInvestorsScreenViewModel::TableForm ExploreInvestorsScreenViewModel::tableForm() const
{
    const bool empty = m_model->investors().isEmpty();
    // With 40 rows present, loading a further page keeps the table, while a fresh load replaces it
    // with the loading form. With no rows, any load shows the loading form.
    if (m_model->isPreparingScoreSort() || (m_model->isLoading() && (empty || !m_model->isLoadingMore())))
        return TableForm::Loading;
    if (m_model->error())
        return TableForm::Error;
    return TableForm::Table;
}

// A list that is empty because its load has not finished, or because onboarding has just handed
// over, does not count as an empty result.
bool ExploreInvestorsScreenViewModel::showsEmptyState() const
{
    return m_model->investors().isEmpty() && !m_model->isLoading() && !m_model->isInitialLoadAfterOnboarding();
}

// With a score sort active the total is named as matched investors, because it then counts the
// ranked ids and not the directory.
QString ExploreInvestorsScreenViewModel::footerText() const
{
    // An empty list has its own words above; the footer says why it is empty, not "0 of 0".
    if (m_model->investors().isEmpty())
        return m_model->activeFilters().isEmpty() && !m_model->isScoreSortActive() ? QStringLiteral("No investors")
                                                                               : QStringLiteral("No investors match your filters");
    return QStringLiteral("%1 of %2")
        .arg(CountText::grouped(m_model->investors().size()),
             CountText::of(m_model->totalCount(), m_model->isScoreSortActive() ? QStringLiteral("matched investor") : QStringLiteral("investor"),
                           m_model->isScoreSortActive() ? QStringLiteral("matched investors") : QStringLiteral("investors")));
}

QString ExploreInvestorsScreenViewModel::loadingFooterText() const
{
    return m_model->isPreparingScoreSort() ? QStringLiteral("Preparing score-sorted view...") : QStringLiteral("Loading...");
}

// A missing engine reads as "not running". The methods below dereference the engine only after
// this has returned true.
bool ExploreInvestorsScreenViewModel::isMatchRunning() const
{
    return m_context.engine && m_context.engine->isRunningMatching();
}

// Until the engine knows its total, a general word stands in for the count, which avoids "0 / 0".
QString ExploreInvestorsScreenViewModel::matchCaption() const
{
    if (!isMatchRunning())
        return QStringLiteral("Find Matches");
    const LLMMatchingService &engine = *m_context.engine;
    if (engine.analysesTotal() == 0)
        return QStringLiteral("Processing...");
    return QStringLiteral("Matching %1 / %2").arg(CountText::grouped(engine.analysesDone()), CountText::grouped(engine.analysesTotal()));
}

// Turns false as soon as a stop is requested, although the run may take a while to end.
bool ExploreInvestorsScreenViewModel::canStopMatch() const
{
    return isMatchRunning() && !m_context.engine->isStopRequested();
}

void ExploreInvestorsScreenViewModel::stopMatching()
{
    if (!canStopMatch())
        return;
    m_context.engine->stopMatching();
    // Sent by hand, because observeEngine connects no signal for a stop request and the stop
    // button has to be refreshed.
    Q_EMIT screenChanged();
}

// The button is also off during the tour's own generating step, even if the engine is not running.
bool ExploreInvestorsScreenViewModel::isMatchEnabled() const
{
    return !isMatchRunning() && OnboardingTooltipManager::shared().currentStep() != OnboardingTooltipManager::OnboardingStep::generatingMatch;
}

// The table is blocked only while the tour points at the match button with a visible tooltip;
// hiding the tooltip frees it.
bool ExploreInvestorsScreenViewModel::isTableInteractive() const
{
    const OnboardingTooltipManager &tour = OnboardingTooltipManager::shared();
    return !(tour.currentStep() == OnboardingTooltipManager::OnboardingStep::clickMatch && tour.isTooltipVisible());
}

// The row must lie within the list, as it is used unchecked. The inputs hold pointers into the
// model and this object, and they serve only for the decision made in this call.
InvestorRowCells ExploreInvestorsScreenViewModel::cellsFor(int row) const
{
    const AngelInvestor &investor = m_model->investors().at(row);
    const GlobalProcessingAnimation &animation = GlobalProcessingAnimation::shared();
    InvestorRowInputs inputs;
    inputs.investor = &investor;
    inputs.processedInvestors = &m_model->processedInvestors();
    inputs.addedInvestors = &m_model->addedInvestors();
    inputs.processedInvestorData = &m_model->processedInvestorData();
    inputs.selectedIndustryNames = &m_selectedIndustryNames;
    inputs.fit = m_fitCache->fitFor(investor.id);
    // Either source is enough: the shared animation or the engine's own running state.
    inputs.matchingActive = animation.isProcessingActive() || isMatchRunning();
    inputs.hasCompletedFullCycle = animation.hasCompletedFullCycle();
    return InvestorRowCells::decide(inputs);
}

// Removal reports whether the id was present, so one call both tests and collapses; if it was
// absent, the row is expanded.
void ExploreInvestorsScreenViewModel::toggleRowExpanded(const QUuid &investorId)
{
    if (!m_expandedRows.remove(investorId))
        m_expandedRows.insert(investorId);
    Q_EMIT rowHeightChanged(investorId);
}

// The bounds are tested before cellsFor, which would otherwise read outside the list. When the
// toggle changes something, the row is marked for a short pulse and redrawn at its start and its
// end.
void ExploreInvestorsScreenViewModel::toggleShortlist(int row)
{
    // An investor already researched keeps its place: the button shows it and does nothing.
    if (row < 0 || row >= rowCount() || !cellsFor(row).shortlistEnabled)
        return;
    // A copy, not a reference, because the id is still needed after the toggle has worked on the
    // model.
    const AngelInvestor investor = m_model->investors().at(row);
    if (ShortlistToggle::toggle(*m_model, investor) == ShortlistToggle::Outcome::Unchanged)
        return;
    m_addingRows.insert(investor.id);
    Q_EMIT rowsOfInvestorsChanged({investor.id});
    // The id is captured and not the row number, which may mean another investor by the time the
    // pulse ends. With this object as context, the timer does nothing once the screen is gone.
    QTimer::singleShot(DelayScale::scaledMs(addingPulseMs), this, [this, id = investor.id] {
        m_addingRows.remove(id);
        Q_EMIT rowsOfInvestorsChanged({id});
    });
}

void ExploreInvestorsScreenViewModel::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The selection holds its own copy, so it stays valid when the list is reloaded or emptied.
    m_selectedInvestor = m_model->investors().at(row);
    Q_EMIT selectedInvestorChanged();
}

void ExploreInvestorsScreenViewModel::clearSelectedInvestor()
{
    if (!m_selectedInvestor)
        return;
    m_selectedInvestor.reset();
    Q_EMIT selectedInvestorChanged();
}

// With 50 of 120 loaded, row 49 asks for more and row 48 does not; at 120 of 120 nothing is left
// to ask. True means that a request was passed to the model, not that rows have arrived.
bool ExploreInvestorsScreenViewModel::loadMoreIfLastRow(int row)
{
    const qsizetype loaded = m_model->investors().size();
    if (loaded == 0 || row != loaded - 1 || loaded >= m_model->totalCount())
        return false;
    // Keeps a row that is drawn repeatedly from asking again while a load is under way.
    if (m_model->isLoadingMore() || m_model->isLoading() || m_model->isPreparingScoreSort())
        return false;
    m_model->loadMoreInvestors();
    return true;
}

// This setter and the two after it signal only a real change, so a view that writes the value back
// does not set off a loop.
void ExploreInvestorsScreenViewModel::setShowAddBulkPopover(bool show)
{
    if (m_showAddBulkPopover == show)
        return;
    m_showAddBulkPopover = show;
    Q_EMIT showAddBulkPopoverChanged();
}

void ExploreInvestorsScreenViewModel::setShowProfileQuestions(bool show)
{
    if (m_showProfileQuestions == show)
        return;
    m_showProfileQuestions = show;
    Q_EMIT showProfileQuestionsChanged();
}

void ExploreInvestorsScreenViewModel::setShowFilterRequirementWarning(bool show)
{
    if (m_showFilterRequirementWarning == show)
        return;
    m_showFilterRequirementWarning = show;
    Q_EMIT showFilterRequirementWarningChanged();
}

// The query is stored at once but the list is reloaded after a delay, so typing does not wait for
// the backend. Unchanged text schedules nothing.
void ExploreInvestorsScreenViewModel::setSearchQuery(const QString &query)
{
    if (query == m_model->searchQuery())
        return;
    m_model->setSearchQuery(query);
    // The model is the context: a reload whose screen is gone does nothing.
    QTimer::singleShot(DelayScale::scaledMs(searchReloadDelayMs), m_model, [model = m_model] { model->loadInvestors(); });
}

void ExploreInvestorsScreenViewModel::clearSearch()
{
    setSearchQuery(QString());
    // Reloads without the typing delay, and also when the query was already empty, in which case
    // setSearchQuery returns early.
    reload();
}

void ExploreInvestorsScreenViewModel::reload()
{
    m_model->loadInvestors();
}

void ExploreInvestorsScreenViewModel::applyCategoriesFilter()
{
    printConsoleLine(QStringLiteral("➡️ Categories filter applied"));
    printConsoleLine(QStringLiteral("➡️ Selected categories: ") + m_model->selectedCategories().join(QStringLiteral(", ")));
    // The active filters are brought up to date before the reload, so the load starts from the new
    // categories.
    m_model->updateActiveFilters(true);
    reload();
}
