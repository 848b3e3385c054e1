// What an investor row's cells show, on a table of row states.
#include "features/search/InvestorRowCells.h"

#include <gtest/gtest.h>

namespace {

using Cells = InvestorRowCells;
using ResearchEntry = ExploreInvestorsViewModel::ProcessedInvestorData;

const QString rowLink = QStringLiteral("https://www.linkedin.com/in/ada-lovelace/");
// The processed set and the research map are keyed by this normalised form, while the shortlist
// set holds the link as it is.
const QString rowNormalisedLink = ExploreInvestorsViewModel::normalizeLinkedInURL(rowLink);

// Inputs come first, from hasLink to fullCycle, then the cells expected for them. score counts
// only where the fit cell is the indicator; elsewhere its 0 is not compared.
struct RowState
{
    const char *name;
    bool hasLink = true;
    std::optional<double> researchScore;
    std::optional<QString> researchReason;
    bool processed = false;
    bool shortlisted = false;
    std::optional<InvestorFit> fit;
    bool matchingActive = false;
    bool fullCycle = false;
    Cells::Shortlist shortlist;
    Cells::Fit fitCell;
    qint64 score = 0;
    Cells::Reasoning reasoningCell;
};

// score is a whole percentage here, unlike researchScore, which is a fraction such as 0.70.
InvestorFit rowFit(qint64 score, bool isMatch, std::optional<QString> reasoning)
{
    InvestorFit fit;
    fit.score = score;
    fit.isMatch = isMatch;
    fit.reasoning = std::move(reasoning);
    return fit;
}

// Turns a state into the lookups that the decision reads through pointers. The tables are static,
// so they outlast the call but also keep their contents: without the clears, one row's entries
// would show up in the next. hasLink has no effect here, since the caller sets the link on the
// investor.
Cells cellsOf(const RowState &state, const AngelInvestor &investor)
{
    static QSet<QString> processed;
    static QSet<QString> added;
    static QHash<QString, ResearchEntry> research;
    static const QSet<QString> selected;
    processed.clear();
    added.clear();
    research.clear();
    if (state.processed)
        processed.insert(rowNormalisedLink);
    if (state.shortlisted)
        added.insert(rowLink);
    // Either part is enough for an entry. A reason that is present but a null string, as in the
    // row without a score, therefore still adds one.
    if (state.researchScore || state.researchReason)
        research.insert(rowNormalisedLink, {rowLink, state.researchScore, state.researchReason});
    InvestorRowInputs inputs;
    inputs.investor = &investor;
    inputs.processedInvestors = &processed;
    inputs.addedInvestors = &added;
    inputs.processedInvestorData = &research;
    inputs.selectedIndustryNames = &selected;
    inputs.fit = state.fit;
    inputs.matchingActive = state.matchingActive;
    inputs.hasCompletedFullCycle = state.fullCycle;
    return Cells::decide(inputs);
}

} // namespace

TEST(InvestorRowCellsTest, DecidesEachCellFromTheRowState)
{
    using S = Cells::Shortlist;
    using F = Cells::Fit;
    using R = Cells::Reasoning;
    const QString reason = QStringLiteral("Backs farm hardware");
    // The rows fix which state wins. A missing link outranks a stored fit of 80. A research score
    // of 0.70 shows at once during matching, while a stored 72 waits behind the animation until
    // the cycle is complete. Processed beats shortlisted in the 0.695 row. Fractions are cut, not
    // rounded: 0.695 gives 69, and 0.29 gives 28 because 0.29 times 100 lands just below 29 in
    // floating point.
    const RowState states[] = {
        {"no link", false, {}, {}, false, false, rowFit(80, true, reason), true, false, S::None, F::NotAnalyzedWithoutLink, 0, R::Animation},
        {"no link, no match", false, {}, {}, false, false, {}, false, false, S::None, F::NotAnalyzedWithoutLink, 0, R::Empty},
        {"never loaded", true, {}, {}, false, false, {}, false, false, S::Add, F::NotAnalyzed, 0, R::Empty},
        {"researched 0.70", true, 0.70, QStringLiteral("Strong thesis fit"), true, false, {}, true, false, S::Processed, F::Indicator, 70, R::Text},
        {"researched 0.695", true, 0.695, {}, true, true, {}, false, false, S::Processed, F::Indicator, 69, R::NoReasoning},
        {"researched 0.29", true, 0.29, {}, false, false, {}, false, false, S::Add, F::Indicator, 28, R::NoReasoning},
        {"research entry without score", true, {}, QString(), false, false, {}, true, false, S::Add, F::Animation, 0, R::Animation},
        {"shortlisted", true, {}, {}, false, true, rowFit(55, false, reason), false, false, S::Shortlisted, F::Indicator, 55, R::Text},
        {"loaded, cycle running", true, {}, {}, false, false, rowFit(72, true, reason), true, false, S::Add, F::Animation, 0, R::Animation},
        {"loaded, cycle complete", true, {}, {}, false, false, rowFit(72, true, reason), true, true, S::Add, F::Indicator, 72, R::Text},
        {"not loaded, cycle complete", true, {}, {}, false, false, {}, true, true, S::Add, F::Animation, 0, R::Animation},
        {"match with empty reasoning", true, {}, {}, false, false, rowFit(40, false, QString()), false, false, S::Add, F::Indicator, 40, R::NoReasoning},
        {"match without reasoning", true, {}, {}, false, false, rowFit(40, false, {}), false, false, S::Add, F::Indicator, 40, R::NoReasoning},
    };
    for (const RowState &state : states) {
        AngelInvestor investor;
        investor.id = QUuid::createUuid();
        investor.name = QStringLiteral("Ada Lovelace");
        if (state.hasLink)
            investor.linkedin = rowLink;
        const Cells cells = cellsOf(state, investor);
        EXPECT_EQ(cells.shortlist, state.shortlist) << state.name;
        EXPECT_EQ(cells.fit, state.fitCell) << state.name;
        if (state.fitCell == F::Indicator) {
            EXPECT_EQ(cells.fitScore, state.score) << state.name;
        }
        EXPECT_EQ(cells.reasoning, state.reasoningCell) << state.name;
        // Only the processed state disables the cell; a shortlisted row stays enabled.
        EXPECT_EQ(cells.shortlistEnabled, state.shortlist != S::Processed) << state.name;
    }
}

TEST(InvestorRowCellsTest, TooltipsLinksAndMissingColumns)
{
    AngelInvestor investor;
    investor.name = QStringLiteral("Grace");
    investor.linkedin = QStringLiteral("linkedin.com/in/grace");
    // Everything but the name keeps its default, so the row is not processed, shortlisted or
    // scored, and the link is the one set on the investor above.
    RowState state{"tooltips"};
    EXPECT_EQ(cellsOf(state, investor).shortlistTooltip, QStringLiteral("Add to Shortlist"));
    const Cells cells = cellsOf(state, investor);
    ASSERT_TRUE(cells.linkedinUrl);
    EXPECT_EQ(cells.linkedinUrl->toString(), QStringLiteral("https://linkedin.com/in/grace"));
    EXPECT_EQ(cells.type, QStringLiteral("-"));
    EXPECT_EQ(cells.description, QStringLiteral("-"));
    EXPECT_EQ(cells.categories, QStringLiteral("-"));

    // A link that already has a scheme gets no https in front. QUrl lower-cases the scheme, so
    // HTTP reads back as http.
    investor.linkedin = QStringLiteral("HTTP://linkedin.com/in/grace");
    EXPECT_EQ(cellsOf(state, investor).linkedinUrl->scheme(), QStringLiteral("http"));
}

TEST(InvestorRowCellsTest, CategoriesLedBySelectedIndustries)
{
    // Parts are trimmed and the blank one is dropped. The selected ai matches AI regardless of
    // case and moves it to the front, while the rest keep their order.
    const std::optional<QString> categories = QStringLiteral("Fintech, ,AI ,Health");
    EXPECT_EQ(Cells::orderedCategoriesText(categories, {QStringLiteral("ai")}), QStringLiteral("AI, Fintech, Health"));
    EXPECT_EQ(Cells::orderedCategoriesText(categories, {}), QStringLiteral("Fintech, AI, Health"));
    EXPECT_EQ(Cells::orderedCategoriesText(QStringLiteral(" , "), {}), QStringLiteral("-"));
    // A table name that holds a comma leads whole.
    EXPECT_EQ(Cells::orderedCategoriesText(QStringLiteral("Solar, Heating, Ventilation, and Air Conditioning"),
                                           {QStringLiteral("Heating, Ventilation, and Air Conditioning")}),
              QStringLiteral("Heating, Ventilation, and Air Conditioning, Solar"));

    // Energy is not ticked, so only its ticked child Solar is named; Health Care is ticked without
    // children and is named itself.
    QList<HierarchicalFilter> tree{HierarchicalFilter(QStringLiteral("Energy"), false,
                                                      QList<HierarchicalFilter>{HierarchicalFilter(QStringLiteral("Solar"), true)}),
                                   HierarchicalFilter(QStringLiteral("Health Care"), true, QList<HierarchicalFilter>{})};
    EXPECT_EQ(Cells::selectedIndustryNames(tree), (QSet<QString>{QStringLiteral("Solar"), QStringLiteral("Health Care")}));
}

TEST(InvestorRowCellsTest, FitLabels)
{
    // With no stored verdict the score decides: 66 is strong and 65 is weak. As 0.659 is cut to
    // 65, it lands on the weak side, though rounding would give 66.
    EXPECT_EQ(InvestorFit::fromStored(0.66, std::nullopt, std::nullopt).label(), QStringLiteral("Strong fit (66%)"));
    EXPECT_EQ(InvestorFit::fromStored(0.659, std::nullopt, std::nullopt).label(), QStringLiteral("Weak fit (65%)"));
    EXPECT_EQ(InvestorFit::fromStored(0.29, std::nullopt, std::nullopt).score, 28);
    // A stored verdict overrides the score both ways: 0.4 is a match here, and 0.9 below is still
    // labelled weak.
    EXPECT_TRUE(InvestorFit::fromStored(0.4, true, std::nullopt).isMatch);
    EXPECT_EQ(InvestorFit::fromStored(0.9, false, std::nullopt).label(), QStringLiteral("Weak fit (90%)"));
}
