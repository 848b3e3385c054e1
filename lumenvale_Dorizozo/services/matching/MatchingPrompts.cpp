/*
 * Builds the texts for the AI model and the texts that stand in for a missing answer. Three kinds
 * of request are covered: rating one aspect of an investor, merging the reasoning into a
 * recommendation, and filtering experiences down to the relevant ones. Each kind pairs a fixed
 * system text with a prompt joined from fixed wording and the caller's data. Nothing is sent or
 * remembered here, so equal arguments give equal text. The labels asked for, such as RATING and
 * SCORE, set what a reader of the answers has to look for.
 */
#include "services/matching/MatchingPrompts.h"

namespace {

// Only an absent value becomes "N/A"; a value that is present but empty stays empty, and its label
// is then followed by nothing.
QString orNotAvailable(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("N/A"));
}

// Depends on both neighbours in aspectPrompt: it opens with a blank line because the aspect key
// ends the text before it, and it ends on "Company Name: " because the name is appended next. New
// rules belong above that label, or they would separate it from its value.
const QString aspectInstructions = QStringLiteral(
    "\n\nRespond with EXACTLY this format:\n"
    "RATING: [0-10 scale, where 0 is no match and 10 is perfect match]\n"
    "REASONING: [3-5 sentence explanation with specific details about why this rating was given]\n"
    "\n"
    "Be critical, specific, and concise. Focus on concrete evidence from the individual's background.\n"
    "Be critical of the investor's background, don't be afraid to say that they are not a good fit.\n"
    "Explain *how* specific experiences or knowledge directly relate to the startup's needs or challenges.\n"
    "If there are no compelling synergies, accept that and respond with that, don't try to find synergies where are none.\n"
    "\n"
    "Guidelines:\n"
    "- We want to focus on experiences, networks, expertise, interests that the individual has related to our "
    "client's company. Never ever consider collaboration, future collaboration, fundraising help, etc of the related "
    "company with the client company.\n"
    "- Act like a true genius at analyzing startup investment opportunities\n"
    "- Synthesize the strongest points from the analyses\n"
    "- Create a coherent narrative about the investment opportunity\n"
    "- Keep the final reasoning to 4-6 sentences\n"
    "- Focus on the most compelling synergies and opportunities\n"
    "- Use confident, professional language\n"
    "- Be very very specific, no general statements\n"
    "- Use simple language 7th grader\n"
    "- Use double linebreaks, easy to digestable paragraphs\n"
    "\n"
    "Here is the client's startup information:\n"
    "Company Name: ");

// Starts in mid-sentence, since finalPrompt appends it straight after the company name: "the
// company" gives "a specific aspect of the company's business or goals." Text put between the two
// would break that sentence. The bullet sign is an escape, so the literal doesn't depend on the
// source file's encoding.
const QString finalClosing = QStringLiteral(
    "'s business or goals. Avoid generalizations.\n"
    "- Highlight 1-2 ways they could add strategic value if they invest (e.g., mentorship, market expansion, partner access).\n"
    "- Use neutral, factual English understandable at a 7th grade level.\n"
    "- Avoid using hype words such as \"groundbreaking,\" \"revolutionary,\" or \"gamechanging\".\n"
    "- Do not include any Markdown symbols or additional styling (besides the bullet point itself).\n"
    "- Add a line break after each bullet point.\n"
    "- Never apologize with \"I'm sorry...\", always use the data provided and generate a proper output according to the rules.\n"
    "- Use \"\u2022 \" for each bullet point.\n"
    "- Be specific about how their background relates to the company's needs.\n"
    "- Focus only on what's explicitly stated in their background, avoid assumptions.");

} // namespace

// The prompt and the failure text insert a key unaltered, as in "Focus on: industry_overlap", so
// renaming one changes what the model reads. The list is built on the first call and lives until
// the program ends, which keeps the returned reference valid.
const QStringList &MatchingPrompts::aspectKeys()
{
    static const QStringList keys{
        QStringLiteral("industry_overlap"),      QStringLiteral("technical_background"),
        QStringLiteral("problem_familiarity"),   QStringLiteral("market_exposure"),
        QStringLiteral("operational_relevance"), QStringLiteral("network_value"),
        QStringLiteral("growth_experience"),     QStringLiteral("strategic_insight"),
    };
    return keys;
}

QString MatchingPrompts::aspectSystemText()
{
    return QStringLiteral("You are an expert in analyzing investor-startup matches for a specific aspect.");
}

// Goes from the task and aspect through the answer rules to the company and then the individual.
// The aspect key isn't checked against aspectKeys; whatever is passed becomes the focus.
QString MatchingPrompts::aspectPrompt(const AngelInvestor &investor, const QString &aspectKey, const ProfileData &profile)
{
    // Joining with + instead of numbered placeholders leaves data such as "%1" in a description as
    // it is.
    return QStringLiteral("We want to analyze if the following individual might have an interest in investing in our client's company.\n"
                          "For now we focus on only one aspect of the investment opportunity.\n\n"
                          "Performs deep multi-layer analysis of the following aspect by progressively examining deeper implications\n"
                          "and connections between the individual's experience and client's business:\n\n"
                          "Focus on: ")
        + aspectKey + aspectInstructions + orNotAvailable(profile.company_name)
        + QStringLiteral("\nBillboard: ") + orNotAvailable(profile.billboard)
        + QStringLiteral("\nIndustry they are in: ") + profile.industry
        + QStringLiteral("\nDescription about what they do: ") + profile.company_description
        + QStringLiteral("\nBusiness Details: ") + orNotAvailable(profile.business_details)
        + QStringLiteral("\nProduct Description: ") + orNotAvailable(profile.product_description)
        + QStringLiteral("\nAchievements: ") + orNotAvailable(profile.achievements)
        + QStringLiteral("\n\nHere is the individual's profile Information:\nName: ") + investor.name
        + QStringLiteral("\nJob Title: ") + orNotAvailable(investor.primary_job_title)
        + QStringLiteral("\nIndividual's Description: ") + orNotAvailable(investor.description)
        + QStringLiteral("\nExperiences in the industry: ") + orNotAvailable(investor.company_categories)
        + QStringLiteral("\nRelevant Experiences (The \"investor_relationship\" tells whether they are an investor or a founder of the company): ")
        + orNotAvailable(investor.simplified_relevant_experiences);
}

// Plain sentences without the RATING and REASONING labels that aspectPrompt asks for, so code that
// looks for those labels finds none here.
QString MatchingPrompts::aspectFailureText(const QString &aspectKey)
{
    return QStringLiteral("Analysis could not be completed due to API timeouts or errors. The investor's background in ")
        + aspectKey + QStringLiteral(" could not be properly evaluated.");
}

QString MatchingPrompts::finalSystemText()
{
    return QStringLiteral("You are an expert in analyzing investor-startup matches.");
}

// The score is settled before the request: promptScore is written into the format, leaving the
// model the YES or NO and the bullet points. The average is shown with one decimal, so 6.875 and a
// promptScore of 69 give "average rating: 6.9/10" and "SCORE: 69". Nothing here ties the two
// numbers together; the caller has to pass a pair that agrees.
QString MatchingPrompts::finalPrompt(const AngelInvestor &investor, const ProfileData &profile, double averageRating,
                                     qint64 promptScore, const QString &existingReasoning)
{
    // A missing company name reads "N/A" in the context list but "the company" in the last
    // guideline, where it stands inside a sentence. existingReasoning goes in whole, so its length
    // adds directly to the prompt's.
    return QStringLiteral("First, determine if this is a good match based on the aspect ratings (average rating: ")
        + QString::number(averageRating, 'f', 1)
        + QStringLiteral("/10).\nThen, respond with EXACTLY this format, including the calculated score:\n"
                         "RECOMMENDATION: [YES or NO]\nSCORE: ")
        + QString::number(promptScore)
        + QStringLiteral("\nREASONING: [4-5 bullet points that follow the guidelines below]\n\n"
                         "Use the following information and existing reasoning to generate the REASONING bullet points:\n\n"
                         "POC Description:\n")
        + profile.company_description + QStringLiteral("\n\nExisting Reasoning:\n") + existingReasoning
        + QStringLiteral("\n\nOur Context:\n- Company: ") + orNotAvailable(profile.company_name)
        + QStringLiteral("\n- Industry: ") + profile.industry
        + QStringLiteral("\n- Core Message: ") + orNotAvailable(profile.billboard)
        + QStringLiteral("\n- Key Achievements: ") + orNotAvailable(profile.achievements)
        + QStringLiteral("\n\nGuidelines for the REASONING bullet points:\n- Create 4-5 bullet points.\n"
                         "- NEVER talk about fundraising support, identifying suitable investors, fundraising strategies, "
                         "fundraising environments, or anything related to fundraising.\n"
                         "- Build upon the existing reasoning.\n"
                         "- Please don't consider or include value add in the daily operations of the company, focus on "
                         "strategic value, networking, and domain expertise that can bring specific value add.\n"
                         "- Be very specific how the individual (")
        + investor.name
        + QStringLiteral(") can help and support, and why.\n"
                         "- Be critical of the investor's background, don't be afraid to say that they are not a good fit.\n"
                         "- Connect their specific experience to the company's current stage and needs.\n"
                         "- Each bullet point MUST link a concrete detail from the investor's background to a specific aspect of ")
        + profile.company_name.value_or(QStringLiteral("the company")) + finalClosing;
}

// Unlike aspectFailureText, this keeps the RECOMMENDATION, SCORE and REASONING labels in the order
// finalPrompt asks for, so it can be read like a real answer and comes out as NO with a score of
// 0.
QString MatchingPrompts::finalFallbackText()
{
    return QStringLiteral("RECOMMENDATION: NO\nSCORE: 0\nREASONING: Unable to generate a proper recommendation due to API "
                          "timeouts or errors. The investor's match with the startup could not be properly evaluated.");
}

QString MatchingPrompts::summarizerSystemText()
{
    return QStringLiteral("You are an AI assistant filtering investor experiences for relevance to a specific company "
                          "profile. Output only the filtered JSON list.");
}

// The 12000-character limit is a request in the wording and applies to the answer; the experiences
// go in uncut. "[]" is the answer asked for when nothing is relevant, so an empty list is a result
// and not a failure.
QString MatchingPrompts::summarizerPrompt(const QString &experiences, const ProfileData &profile)
{
    // The closing fence needs a line of its own, hence the line break after the experiences; the
    // "json" tag belongs to the opening one only.
    const QString fence = QStringLiteral("```");
    return QStringLiteral("Given the following client profile:\nIndustry: ") + profile.industry
        + QStringLiteral("\nCompany Description: ") + profile.company_description
        + QStringLiteral("\nProduct Description: ") + orNotAvailable(profile.product_description)
        + QStringLiteral("\n\nAnd the following extensive list of investor experiences (JSON format):\n") + fence
        + QStringLiteral("json\n") + experiences + QStringLiteral("\n") + fence
        + QStringLiteral("\n\nPlease extract and list *only* the experiences from the list that seem most relevant or "
                         "potentially synergistic with the client's profile (considering industry, business model, "
                         "technology, market). Prioritize experiences where the investor was a founder if appropriate "
                         "and mentioned. Keep the output as a concise JSON list, strictly under ")
        + QStringLiteral("12000")
        + QStringLiteral(" characters. If no experiences seem relevant, respond with an empty list [].\n\n"
                         "Output ONLY the filtered JSON list. Do not include any explanations, apologies, or surrounding text.");
}
