/*
 * Holds the written advice for twelve pitch-deck slides as raw string constants and serves it
 * through a key lookup. Each constant passes through guidanceText(), which turns the bytes into a
 * trimmed QString, and entries() gathers the results into one table, built on first use and kept
 * for the rest of the run. text() searches that same table, so both functions hand out the same
 * strings. The keys have to match the ones SlideTypes::rawValue() returns, and the rows follow the
 * order of SlideTypes::all(). Nothing changes once the table is built, so no call has to come
 * before another.
 */
#include "services/ai/SlideGuidance.h"

namespace {

// The raw literal starts right after its opening parenthesis, so the title is the first line with
// no blank line before it. Quotes and line breaks count as written, and a literal ends at the
// first closing parenthesis followed directly by a quote, so that pair can't appear inside any of
// these texts. The mistakes here form a numbered list with name and reason on one line, as in "1.
// Vague tag line: ...", whereas the other texts that name single mistakes give each name a line of
// its own.
const char *const coverGuidance = R"(Cover
Check these boxes:
* Logo / company name
* Tag line
* Supporting visuals
* Corporate identity

Purpose
The cover sets the tone for the whole meeting. In a few seconds the investor should know who you are and what you do. It is also the slide that stays on screen while people join the call, so it works harder than its simplicity suggests.

Tag line
Write one sentence that says what you do and for whom, in words a customer would use. "The payroll tool for restaurants with hourly staff" beats "Empowering the future of work".

Visuals
Use one strong image of your product or your customer. Keep your colours, fonts and logo consistent with the rest of the deck and your website.

Avoid these mistakes investors hate
The cover is where an investor decides whether the next ten minutes feel professional.
1. Vague tag line: a slogan that could belong to any company tells the investor nothing.
2. Clutter: contact details, awards, partner logos and legal text compete with the name.
3. Low-resolution logo: a blurry or stretched logo signals a lack of care.
4. Missing date or version: investors forward decks, so a dated cover avoids confusion about old numbers.
5. Inconsistent branding: colours and fonts that change on later slides look improvised.
)";

// The seven mistakes come as pairs of lines, a short name and then its explanation, with no number
// or bullet to mark them. Only the alternation tells a name from a reason, so a sentence wrapped
// onto a second line would blur the pairs. The box "Statistics & numbers" returns as the heading
// "Statistics and numbers", so boxes and headings can't be matched as equal strings.
const char *const problemGuidance = R"(Problem
Check these boxes:
* Action title
* Statistics & numbers
* Sources
* Problem summary

Purpose
The problem slide earns the right to present your solution. An investor who does not feel the pain will not care about the fix. Describe one problem, for one clearly named customer group, with numbers that show how large and how urgent it is.

Action title
Make the title a full statement of the problem, not the word "Problem". "Clinics lose 18% of revenue to missed appointments" tells the story even if the investor reads nothing else on the slide.

Statistics and numbers
Quantify the pain in money, time or risk. Show how often it happens, how much it costs per customer and how many customers suffer from it. Use one or two strong figures rather than a wall of percentages.

Sources
Name the source of every figure directly under it: a study, an industry report, your own customer interviews with their count. Numbers without sources look invented and invite doubt about the rest of the deck.

Problem summary
End with one sentence that sums the problem up in plain words. A good test: a customer reading the slide should say "yes, that is exactly my day".

Tell a short story
A concrete example helps. Describe a real customer, what they do today to work around the problem and what it costs them. Current workarounds prove that the problem is real and that people already spend money or effort on it.

Avoid these mistakes investors hate
Investors see hundreds of problem slides, and most fail because the pain is unclear or unproven.
Too many problems
Listing five problems dilutes every one of them. Pick the one your product solves best.
A solution disguised as a problem
"There is no app for X" is not a problem. Describe what goes wrong for the customer, not the missing product.
No numbers
Adjectives such as "huge", "massive" or "broken" without figures sound like opinion. Replace each one with a measured cost.
Missing or weak sources
Unsourced statistics, or sources from a decade ago, make investors question your diligence.
No clear customer
"Everyone" is not a customer. Name the segment that feels the pain most and would pay first.
Text-heavy slide
Long paragraphs get skipped. Use a headline, two or three figures and one short example.
Overstated urgency
Claims that the whole industry will collapse without you damage credibility. Keep the tone factual.
)";

// Closes with a single "Common pitfalls" paragraph instead of named mistakes. Its first two boxes
// are word for word those of the product text, so a box line alone does not identify a slide. "Why
// now and why you" is a section without a box, which means that boxes and sections do not pair up
// one to one.
const char *const solutionGuidance = R"(Solution
Check these boxes:
* Show your product
* Recap brand + slogan
* Broadly display features
* Incl. solution summary

Purpose
The solution slide answers the problem slide directly. The investor should see, in one look, how your product removes the pain you just described. Mirror the wording of the problem so the connection is obvious.

Show your product
Use a real screenshot, photo or short visual of the product in use. A picture of the product solving the problem is worth more than any description. Avoid stock images and abstract diagrams.

Recap brand and slogan
Repeat your name and tag line so the investor links the solution to your company. Keep the visual identity of the cover.

Broadly display features
Show the three or four capabilities that matter most to the customer, each tied to a part of the problem. Save detailed feature lists for the product slide or the appendix.

Solution summary
Close with one sentence on what changes for the customer: time saved, money earned, risk removed. Quantify it where you can, for example "cuts invoice processing from 3 days to 20 minutes".

Why now and why you
If a recent change in technology, regulation or behaviour makes your solution possible, say so here. Explain briefly why your approach works where earlier attempts failed.

Common pitfalls
Do not describe the technology before the benefit. Do not claim to solve every problem on the previous slide. Do not use jargon that a generalist investor would need to look up.
)";

// The one text with three boxes instead of four, so a reader of the boxes must not count on a
// fixed number. "Credible sources" has no section of its own; its advice stands in the last
// mistake, "Outdated or missing sources". The quoted 1% of a $50B market comes to $500M, a large
// sum that names no customer, which is why the text prefers the number of customers times the
// yearly price.
const char *const marketGuidance = R"(Market
Check these boxes:
* TAM, SAM, SOM
* Future outlook (CAGR)
* Credible sources

Purpose
The market slide shows that the opportunity is large enough to return the investor's fund. Investors look for a market where a focused company reaches meaningful revenue.

TAM, SAM, SOM
Total addressable market is the whole spend on the problem. Serviceable addressable market is the part your product and business model reach. Serviceable obtainable market is what you can realistically win in the next three to five years. Show all three, with the SOM tied to your plan.

Build it bottom-up
Multiply the number of target customers by what each would pay you per year. A bottom-up figure is easier to believe than a share of a giant top-down number.

Future outlook
Give the expected growth rate (CAGR) and the driver behind it: regulation, adoption, demographics.

Avoid these mistakes investors hate
A weak market slide makes even a great product look like a small business.
The one percent fallacy
"If we win 1% of a $50B market" shows no plan for winning anything.
Inflated TAM
Counting every company in an industry when only a niche needs you.
Outdated or missing sources
Cite a recent, credible report for every figure.
)";

// Leans on the solution text: that one explains the idea, while this one asks for proof that the
// product exists. A change to how the two share the subject therefore belongs in both. Its five
// mistakes use the two-line form of the problem text, name first and reason below, after one
// introductory sentence that is not itself a mistake.
const char *const productGuidance = R"(Product
Check these boxes:
* Show your product
* Recap brand + slogan
* Highlight benefits
* Include features

Purpose
The product slide makes your solution tangible. The investor should understand what the customer sees and does, and why they would keep using it. Where the solution slide explains the idea, this slide proves it exists.

Show your product
Use real screenshots, photos or a short flow of two or three screens that follow one customer task from start to finish. Label each screen with what the customer achieves in it. A live demo link or a QR code to a short video helps investors who read the deck later.

Recap brand and slogan
Keep your name, tag line and visual identity visible, so screenshots clearly belong to you.

Highlight benefits
For every feature you show, state the benefit in the customer's terms: hours saved, errors avoided, revenue gained. Benefits sell, features explain.

Include features
Show the few features that create the benefit and set you apart. Mark what is live today and what is planned, so nobody mistakes a mock-up for a shipped product.

Technology and defensibility
If your technology is hard to copy, say what makes it so in one line: proprietary data, patents, integrations, network effects.

Avoid these mistakes investors hate
The product slide is where investors check whether the company builds something real.
Feature dump
A list of twenty features hides the three that matter. Show only what supports your story.
Mock-ups presented as product
Designs that look shipped but are not damage trust once discovered in due diligence.
Unreadable screenshots
Full-screen captures shrunk onto a slide are illegible. Crop to the relevant part and enlarge it.
No customer perspective
Describing architecture instead of what the user does loses generalist investors.
Missing proof of use
Add a usage figure or a short customer quote if you have one, so the product feels alive.
)";

// "Early stage" stands outside the four boxes and covers decks that have no revenue to chart yet.
// The sample title packs a whole history into one line: growth of 3x to $40k MRR means a start
// near $13k six months earlier. The pitfalls are one paragraph, as in the solution text.
const char *const tractionGuidance = R"(Traction
Check these boxes:
* Generated revenues
* Relevant KPIs
* Testimonials
* Grants & programs

Purpose
Traction is the strongest evidence that customers want what you build. It turns claims from earlier slides into facts. Put your best number in the title, for example "Revenue grew 3x in 6 months to $40k MRR".

Generated revenues
Show revenue over time as a chart with monthly or quarterly points, not a single total. Label currency and period. Separate recurring revenue from one-off income.

Relevant KPIs
Pick the three or four metrics that matter for your model: active users, retention, conversion, order value, pipeline. Show growth rates and be consistent in how you measure them.

Testimonials
One or two short quotes from named customers, with role and company, add proof that numbers cannot. Logos of paying customers also work.

Grants and programs
Accelerators, grants, pilots and awards show that others have vetted you. List them briefly, most relevant first.

Early stage
Before revenue, show letters of intent, paid pilots, waiting lists or engagement data. Progress over time matters more than the absolute size.

Common pitfalls
Cumulative charts hide slowing growth. Vanity metrics such as downloads or page views without activity convince nobody. Undated numbers raise questions.
)";

// "Revenue model" and "Unit economics" are sections without a box. The three to one ratio reads as
// lifetime value over acquisition cost: a customer worth $900 in all may cost at most $300 to win.
// The title line says "Business Model" with a space while the table key is "business_model", so
// the title can't serve as a key.
const char *const businessModelGuidance = R"(Business Model
Check these boxes:
* Break down costs
* Show customer groups
* Explain supply chain
* Give an outlook

Purpose
The business model slide shows how you make money and why each customer becomes more valuable over time. Investors want to see that revenue grows faster than costs as you scale.

Revenue model
State who pays, for what, how much and how often: subscription per seat, transaction fee, licence, marketplace commission. Give your actual prices or price ranges.

Break down costs
Show what it costs to serve one customer and to win one: cost of goods, hosting, support, customer acquisition cost. Give your gross margin today and where it will be at scale.

Show customer groups
If different segments pay differently, show each with its price and share of revenue. Name the segment that drives most of the value.

Explain supply chain
Show how value flows from suppliers and partners through you to the customer, and where you take your margin. A simple left-to-right diagram works best.

Unit economics
Compare customer lifetime value with acquisition cost and give the payback period. A ratio of at least three to one is what most investors look for.

Give an outlook
Show how revenue per customer, margin and cost structure change over the next three years, and which assumptions drive the change.

Avoid these mistakes investors hate
Investors fund businesses, not products, and this slide is where they judge the business.
Several models at once
Listing subscriptions, ads, data sales and consulting suggests you have not decided. Lead with one model.
No prices
A model without numbers cannot be checked. Always show what the customer pays.
Ignoring acquisition cost
Revenue per customer means little without the cost of winning that customer.
Unrealistic margins
Software margins claimed for a hardware or service business damage credibility.
Confusing diagrams
Arrows in every direction hide the money flow. Keep one clear path from customer to revenue.
)";

// All four boxes return word for word as section headings, followed by "Why you win", which has no
// box. The advice on the chart and the advice on the table make the same point, that axes or rows
// picked so one company wins everything look rigged, so the two should be edited together.
const char *const competitionGuidance = R"(Competition
Check these boxes:
* Competitor overview
* Competitive landscape
* Include real USPs
* Info about competitors

Purpose
The competition slide shows that you know your market better than anyone and that you have a real reason to win. Every investor will check your competitors anyway, so naming them first builds trust.

Competitor overview
Name the direct competitors, the indirect alternatives and the status quo, such as spreadsheets, agencies or doing nothing. The status quo is often your biggest competitor.

Competitive landscape
Place yourself and the competitors on a two-axis chart whose axes are criteria customers care about, such as price and ease of setup. Choose axes that are honest, not ones drawn so that only you stand in the corner.

Include real USPs
State two or three advantages that are hard to copy: proprietary data, a distribution channel, a cost structure, deep integrations, regulatory approval. "Better user experience" alone is not a moat.

Info about competitors
Give a few facts per competitor: funding raised, pricing, target customer, main weakness. A comparison table with checkmarks works if the rows are features customers pay for.

Why you win
End with one sentence on why customers choose you over the alternatives, supported by a data point such as win rate or switching customers.

Common pitfalls
Claiming to have no competitors signals that you have not looked or that no market exists. Dismissing large players as slow ignores their distribution. Tables where you tick every box and everyone else ticks none look rigged.
)";

// Two boxes are spelled differently as headings: "First + last name" becomes "First and last
// name", and "Role & responsibility" becomes "Role and responsibility". Nothing in the code ties a
// box to its section, so a renamed box has to be followed up by hand in the text below it.
const char *const teamGuidance = R"(Team
Check these boxes:
* First + last name
* Professional background
* Educational background
* Role & responsibility

Purpose
At an early stage investors bet on people more than on products. The team slide must show why this group of people is the one to solve this problem.

First and last name
Show each founder and key team member with full name and a clear, friendly photo in a consistent style.

Professional background
Give the two or three most relevant past roles or achievements per person, with recognisable company names or results. Relevance beats prestige: ten years in the target industry counts more than a famous employer in another field.

Educational background
Add the degree and institution where it supports the story, for example a medical degree in a health company.

Role and responsibility
State who does what: product, technology, sales, operations. Investors check that the founders cover building and selling between them.

Founder-market fit
Explain in one line why this team understands the problem: personal experience, industry network, earlier exits.

Advisors and hires
List advisors only if they are actively involved, and name key hires you plan to make with the funding.

Common pitfalls
Long biographies nobody reads, missing roles, advisors who outnumber the team and titles without responsibilities.
)";

// Overlaps with the funding text: both carry the box "Use of funds", and both speak of 18 to 24
// months, here as the span of the timeline and there as the runway. The text itself demands that
// the two slides tell the same story, so a change to the period or to the advice on funds has to
// be made in both places.
const char *const roadmapGuidance = R"(Roadmap
Check these boxes:
* Timeline
* Use of funds
* Include aimed goals
* Fundraising plan

Purpose
The roadmap shows where the company goes next and how this round gets it there. It turns the investment into concrete milestones the investor can hold you to.

Timeline
Lay out the next 18 to 24 months on one horizontal line, in quarters. Show what you have already achieved on the left, so the plan continues a track record.

Use of funds
Tie each phase to the money it needs: hires, product, marketing, market entry. The timeline and the funding slide must tell the same story.

Include aimed goals
Attach measurable goals to each milestone: product launches, customer counts, revenue, certifications, new markets. These are the milestones that justify your next round.

Fundraising plan
Mark when you expect to raise next and what you must have proven by then.

Common pitfalls
Roadmaps crammed with features, dates without goals, and plans that stretch five years ahead with no detail for the next six months.
)";

// The sections do not follow the order of the boxes: "The ask" comes first without a box, and "Use
// of funds" stands before "Goals to achieve" although the boxes list them the other way round.
// Runway is the amount raised divided by the monthly burn, so $1.5M at $75k a month lasts 20
// months, inside the target the text gives.
const char *const fundingGuidance = R"(Funding
Check these boxes:
* Cash runway
* Goals to achieve
* Use of funds
* Include industry trends

Purpose
The funding slide is your ask. It states how much you raise, what you do with it and what the investor gets in return in progress. Be specific and confident: a clear ask makes the next step easy.

The ask
State the amount and the instrument, for example "Raising $1.5M seed on a SAFE", and how much is already committed. Committed money from others creates momentum.

Cash runway
Show how many months the round funds at your planned burn rate. Eighteen to twenty-four months is the usual target, enough to reach the next milestones with a buffer.

Use of funds
Split the amount into three to five categories with percentages: product and engineering, sales and marketing, hires, operations. Link each to a goal, not just a cost.

Goals to achieve
List the milestones this money buys: revenue level, customer count, product release, market entry. These goals should make the company fundable at a higher valuation in the next round.

Include industry trends
Show why now is the right time to invest: market growth, recent funding rounds or exits in your space, regulatory change.

Common pitfalls
An ask without a number, a pie chart with no goals attached, runway claims that do not match the burn in your financials, and a range so wide that it looks undecided.
)";

// The title line is written "Go-to-market", while SlideTypes::displayName() gives "Go-to-Market"
// and the table key is "go_to_market". A case-sensitive comparison of title and display name would
// fail for this slide, so it has to be found by its key.
const char *const goToMarketGuidance = R"(Go-to-market
Check these boxes:
* Target audience
* Customer channels
* Expansion strategy
* Customer KPIs

Purpose
The go-to-market slide explains how you reach, win and keep customers at a cost that works. Investors fund repeatable sales, so show a plan that can grow with money.

Target audience
Describe your first customer segment precisely: industry, company size, role of the buyer, the trigger that makes them buy. A narrow beachhead is a strength.

Customer channels
Name the channels you use and why: direct sales, partners, content, paid acquisition, marketplaces. Show which channel works best today with its conversion and cost.

Expansion strategy
Show the sequence after the first segment: neighbouring segments, new countries, upsell of new products. Explain what you must prove before each step.

Customer KPIs
Give customer acquisition cost, conversion rates, sales cycle length and retention, with current figures and targets.

Common pitfalls
Listing every possible channel, relying on going viral, and plans with no cost or conversion numbers.
)";

// Makes a table string from one of the constants above. The argument must be a null-terminated
// string, because its length is found by scanning for the terminator.
QString guidanceText(const char *guidance)
{
    // Each literal ends with a line break before its closing mark; trimmed() removes that along
    // with other white space at either end, and the blank lines between sections stay. The bytes
    // are read as UTF-8, so a character outside ASCII comes out right only if the compiler stores
    // the literal in that encoding.
    return QString::fromUtf8(guidance).trimmed();
}

} // namespace

// Returns a reference to the one table, so repeated calls copy nothing, and the reference stays
// valid until statics are destroyed at program exit.
const QList<QPair<QString, QString>> &SlideGuidance::entries()
{
    // A local static is built at the first call, and C++ makes sure this happens once even when
    // several threads arrive together. The keys are typed by hand and nothing checks them against
    // SlideTypes::rawValue(): a row spelled "business-model" would compile, yet a search for
    // "business_model" would find nothing. A new slide type needs a constant above and a row here,
    // at the place its type has in SlideTypes::all().
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("cover"), guidanceText(coverGuidance)},
        {QStringLiteral("problem"), guidanceText(problemGuidance)},
        {QStringLiteral("solution"), guidanceText(solutionGuidance)},
        {QStringLiteral("market"), guidanceText(marketGuidance)},
        {QStringLiteral("product"), guidanceText(productGuidance)},
        {QStringLiteral("traction"), guidanceText(tractionGuidance)},
        {QStringLiteral("business_model"), guidanceText(businessModelGuidance)},
        {QStringLiteral("competition"), guidanceText(competitionGuidance)},
        {QStringLiteral("team"), guidanceText(teamGuidance)},
        {QStringLiteral("roadmap"), guidanceText(roadmapGuidance)},
        {QStringLiteral("funding"), guidanceText(fundingGuidance)},
        {QStringLiteral("go_to_market"), guidanceText(goToMarketGuidance)},
    };
    return table;
}

// Finds a text by walking the rows of entries() from the top. The result owns its own QString,
// which shares its characters with the table until one of them is modified, so the caller may
// change it without touching the table.
std::optional<QString> SlideGuidance::text(const QString &slideTypeKey)
{
    // A walk over twelve short keys costs little, and a list keeps the deck order that a hash
    // would lose.
    for (const auto &entry : entries()) {
        // The comparison is exact and case-sensitive: "team" matches the ninth row, while "Team"
        // and "team " with a trailing space match none. If a key stood in the table twice, the
        // first row would win.
        if (entry.first == slideTypeKey)
            return entry.second;
    }
    // Reached when no row matches, an empty key included. The empty optional keeps "no guidance"
    // apart from a row whose text happens to be empty, so the caller must test it before reading
    // the value.
    return std::nullopt;
}
