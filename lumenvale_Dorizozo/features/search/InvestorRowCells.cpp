#include "features/search/InvestorRowCells.h"

#include "models/IndustryTable.h"
#include "ui/WebLinks.h"

namespace InvestorRowCellsText {

QString orDash(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("-");
}

std::optional<QString> linkOf(const AngelInvestor &investor)
{
    if (!investor.linkedin || investor.linkedin->trimmed().isEmpty())
        return std::nullopt;
    return investor.linkedin;
}

void collectSelectedNames(const QList<HierarchicalFilter> &nodes, QSet<QString> &names)
{
    for (const HierarchicalFilter &node : nodes) {
        if (node.isSelected)
            names.insert(node.name);
        if (node.children)
            collectSelectedNames(*node.children, names);
    }
}

} // namespace InvestorRowCellsText

QString InvestorFit::label() const
{
    return (isMatch ? QStringLiteral("Strong fit (") : QStringLiteral("Weak fit (")) + QString::number(score) + QStringLiteral("%)");
}

InvestorFit InvestorFit::fromStored(double similarityScore, std::optional<bool> isMatch, std::optional<QString> reasoning)
{
    InvestorFit fit;
    fit.score = static_cast<qint64>(similarityScore * 100.0);
    fit.isMatch = isMatch.value_or(fit.score > 65);
    fit.reasoning = std::move(reasoning);
    return fit;
}

QSet<QString> InvestorRowCells::selectedIndustryNames(const QList<HierarchicalFilter> &tree)
{
    QSet<QString> names;
    InvestorRowCellsText::collectSelectedNames(tree, names);
    return names;
}

QString InvestorRowCells::orderedCategoriesText(const std::optional<QString> &categories, const QSet<QString> &selected)
{
    if (!categories || categories->isEmpty())
        return QStringLiteral("-");
    QStringList first;
    QStringList rest;
    // Table names that hold a comma stay whole, so a selected one can lead.
    for (const QString &part : IndustryTable::splitNames(*categories)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        (ExploreInvestorsViewModel::containsIgnoringCase(selected, name) ? first : rest).append(name);
    }
    first.append(rest);
    return first.isEmpty() ? QStringLiteral("-") : first.join(QStringLiteral(", "));
}

InvestorRowCells InvestorRowCells::decide(const InvestorRowInputs &inputs)
{
    using namespace InvestorRowCellsText;
    const AngelInvestor &investor = *inputs.investor;
    InvestorRowCells cells;
    cells.name = investor.name;
    cells.type = orDash(investor.investor_type);
    cells.role = orDash(investor.primary_job_title);
    cells.description = orDash(investor.description);
    cells.location = orDash(investor.location_identifiers);
    cells.locationGroup = orDash(investor.location_group_identifiers);
    cells.categories = orderedCategoriesText(investor.company_categories, *inputs.selectedIndustryNames);
    cells.categoryGroups = orDash(investor.company_category_groups);

    const std::optional<QString> link = linkOf(investor);
    std::optional<ExploreInvestorsViewModel::ProcessedInvestorData> research;
    bool processed = false;
    if (link) {
        cells.linkedinUrl = WebLinks::linkFor(*link);
        const QString normalised = ExploreInvestorsViewModel::normalizeLinkedInURL(*link);
        processed = inputs.processedInvestors->contains(normalised);
        const auto entry = inputs.processedInvestorData->constFind(normalised);
        if (entry != inputs.processedInvestorData->constEnd())
            research = *entry;
    }

    if (!link) {
        cells.shortlist = Shortlist::None;
    } else if (processed) {
        cells.shortlist = Shortlist::Processed;
        cells.shortlistTooltip = QStringLiteral("Already processed");
        cells.shortlistEnabled = false;
    } else if (inputs.addedInvestors->contains(*link)) {
        cells.shortlist = Shortlist::Shortlisted;
        cells.shortlistTooltip = QStringLiteral("Remove from Shortlist");
    } else {
        cells.shortlist = Shortlist::Add;
        cells.shortlistTooltip = QStringLiteral("Add to Shortlist");
    }

    const std::optional<InvestorFit> &fit = inputs.fit;
    const bool fitAnimation = inputs.matchingActive && (!fit || !inputs.hasCompletedFullCycle);
    if (!link) {
        cells.fit = Fit::NotAnalyzedWithoutLink;
    } else if (research && research->finalSimilarityScore) {
        cells.fit = Fit::Indicator;
        cells.fitScore = static_cast<qint64>(*research->finalSimilarityScore * 100.0);
    } else if (fitAnimation) {
        cells.fit = Fit::Animation;
    } else if (fit) {
        cells.fit = Fit::Indicator;
        cells.fitScore = fit->score;
    } else {
        cells.fit = Fit::NotAnalyzed;
    }

    const bool hasMatchReasoning = fit && fit->reasoning && !fit->reasoning->isEmpty();
    const bool reasoningAnimation = inputs.matchingActive && !(hasMatchReasoning && inputs.hasCompletedFullCycle);
    if (research && research->shortReason && !research->shortReason->isEmpty()) {
        cells.reasoning = Reasoning::Text;
        cells.reasoningText = *research->shortReason;
    } else if (reasoningAnimation) {
        cells.reasoning = Reasoning::Animation;
    } else if (hasMatchReasoning) {
        cells.reasoning = Reasoning::Text;
        cells.reasoningText = *fit->reasoning;
    } else if (cells.fit != Fit::Indicator) {
        // The fit cell beside it already says the investor is not analysed.
        cells.reasoning = Reasoning::Empty;
    } else {
        cells.reasoning = Reasoning::NoReasoning;
    }
    if (cells.reasoning == Reasoning::Text) {
        QList<ReasoningLine> rows = ReasoningLines::of(cells.reasoningText);
        if (ReasoningLines::holdBullets(rows))
            cells.reasoningRows = std::move(rows);
    }
    return cells;
}
