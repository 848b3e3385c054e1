// What each of the seven cells of an investor row shows, decided from the row's investor, the
// search model's sets, the row's loaded match and the matching state. Pure: the table's delegate
// paints the result and tests check it without a window.
#pragma once

#include "features/search/ExploreInvestorsViewModel.h"
#include "features/search/ReasoningLines.h"
#include "models/AngelInvestor.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The row's own match, as loaded from matched_investors.
struct InvestorFit
{
    qint64 score = 0;
    bool isMatch = false;
    std::optional<QString> reasoning;

    // "Strong fit (72%)" or "Weak fit (72%)".
    QString label() const;
    // The score cut toward zero from the stored fraction; the match flag when stored, else score > 65.
    static InvestorFit fromStored(double similarityScore, std::optional<bool> isMatch, std::optional<QString> reasoning);
};

// Everything a row's cells depend on. The pointers are the model's own sets, read, not copied.
struct InvestorRowInputs
{
    const AngelInvestor *investor = nullptr;
    const QSet<QString> *processedInvestors = nullptr;
    const QSet<QString> *addedInvestors = nullptr;
    const QHash<QString, ExploreInvestorsViewModel::ProcessedInvestorData> *processedInvestorData = nullptr;
    // The names selected anywhere in the industry tree.
    const QSet<QString> *selectedIndustryNames = nullptr;
    std::optional<InvestorFit> fit;
    // The shared animation runs or the engine's run is flagged.
    bool matchingActive = false;
    bool hasCompletedFullCycle = false;
};

struct InvestorRowCells
{
    enum class Shortlist { None, Processed, Shortlisted, Add };
    enum class Fit { NotAnalyzedWithoutLink, Indicator, Animation, NotAnalyzed };
    enum class Reasoning { Text, Animation, Empty, NoReasoning };

    Shortlist shortlist = Shortlist::None;
    QString shortlistTooltip;
    bool shortlistEnabled = true;

    QString name;
    QString type;
    std::optional<QUrl> linkedinUrl;
    QString role;
    QString description;
    QString location;
    QString locationGroup;
    QString categories;
    QString categoryGroups;

    Fit fit = Fit::NotAnalyzed;
    qint64 fitScore = 0;

    Reasoning reasoning = Reasoning::Empty;
    QString reasoningText;
    // The text's paragraphs and bullet points (ReasoningLines), when it holds a bullet point.
    QList<ReasoningLine> reasoningRows;

    static InvestorRowCells decide(const InvestorRowInputs &inputs);

    // The company categories with the selected industries first, joined by ", "; "-" for none.
    static QString orderedCategoriesText(const std::optional<QString> &categories, const QSet<QString> &selected);
    // The name of every selected node of the tree, at any depth.
    static QSet<QString> selectedIndustryNames(const QList<HierarchicalFilter> &tree);
};
