/*
 * Ranks a fixed list of intents by the share of their keywords found in a question. The
 * constructor fills the table, and classify only reads it.
 */
#include "services/ai/IntentClassifier.h"

#include <algorithm>

IntentClassifier::IntentClassifier()
{
    // The split doesn't trim, so a blank after a comma would become part of the keyword. Keywords
    // must be lower case, because classify lowers only the query.
    const auto words = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); };
    m_intentKeywords = {
        {QStringLiteral("pitch_deck"),
         words("pitch,deck,presentation,slides,slide,investor,funding,series a,series b,seed,raise,fundraising,valuation,story,"
               "narrative,problem,solution,market,traction,business model,financials,team,competition,ask,cover,title,logo,tagline,"
               "first slide,last slide,revenue,customers,growth,metrics,roadmap,timeline,use of funds,investment,round,capital,startup")},
        {QStringLiteral("financial"),
         words("revenue,profit,loss,financial,model,forecast,cash flow,burn rate,runway,metrics,kpi,unit economics")},
        {QStringLiteral("market"),
         words("market,competition,industry,tam,sam,som,competitive analysis,positioning,differentiation")},
        {QStringLiteral("general"), words("help,question,advice,guidance,support")},
    };
}

IntentClassification IntentClassifier::classify(const QString &query) const
{
    const QString lowered = query.toLower();
    QList<QPair<QString, double>> ranking;
    QStringList matched;
    for (const auto &[intent, keywords] : m_intentKeywords) {
        double hits = 0.0;
        for (const QString &keyword : keywords) {
            if (!lowered.contains(keyword))
                continue;
            // "What is my burn rate?" hits one phrase among the 12 financial keywords and scores 2
            // / 12, about 0.17.
            hits += keyword.contains(QLatin1Char(' ')) ? 2.0 : 1.0;
            if (!matched.contains(keyword))
                matched.append(keyword);
        }
        ranking.append({intent, hits / static_cast<double>(keywords.size())});
    }
    // The stable sort keeps table order for equal scores, so a question without hits gets
    // "pitch_deck" with confidence 0.
    std::stable_sort(ranking.begin(), ranking.end(), [](const auto &a, const auto &b) { return a.second > b.second; });

    IntentClassification classification;
    classification.primaryIntent = ranking.at(0).first;
    classification.confidence = std::min(ranking.at(0).second, 1.0);
    // These entries may have a score of 0, so being listed doesn't prove a match.
    classification.secondaryIntents = ranking.mid(1, 2);
    classification.keywords = matched;
    return classification;
}
