// The investor detail sheet over the main window, for an investor with enrichment data (company
// cards, five message rows), one without (score row, background card, two rows), that one before
// it was scored, and a person the founder imported with their own messages (no score), each once
// at the top and once scrolled to the messages; the plain one also with its folded parts open.
#include "ScreenGallery.h"

#include "app/MainWindow.h"
#include "features/detail/InvestorDetailView.h"
#include "features/detail/InvestorDetailViewModel.h"
#include "models/Investor.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <QCoro/QCoroTask>

namespace {

// The investor with the most data. The links are given without a scheme here, unlike the plain
// investor's full https address, so both forms of link get drawn.
Investor enrichedDetailInvestor()
{
    Investor::Values values;
    values.supabaseId = QStringLiteral("5f0c2a9e-8d1b-4c55-9e2f-0a1b2c3d4e5f");
    values.name = QStringLiteral("Helena Marsh");
    values.linkedInUrl = QStringLiteral("linkedin.com/in/helena-marsh");
    values.website = QStringLiteral("northwindcapital.example");
    values.status = QStringLiteral("message sent");
    values.headline = QStringLiteral("General Partner at Northwind Capital");
    values.location = QStringLiteral("Berlin, Germany");
    values.summary = QStringLiteral("Early-stage investor in fintech and B2B software; former founder with one exit. Backs teams that sell to "
                                    "banks and insurers, usually at pre-seed and seed.");
    values.finalSimilarityScore = 0.84;
    values.reasonToInvest = QStringLiteral("• Strong fintech focus across her last twelve deals\n• Led two seed rounds in insurance software\n"
                                           "• Operator background: built and sold a payments company");
    values.linkedinConnectionMessage = QStringLiteral("Hi Helena, I'm building Nimbus Labs, insurance that pays in minutes. Your seed "
                                                      "work in insurtech stood out; would love to connect.");
    // This message is stored as a JSON object with its text under full_text. In the raw string \n
    // stays a backslash and an n, which JSON decodes as a line break. The two pieces join in the
    // middle of the sentence, so the space after "Nimbus" must stay.
    values.linkedinColdMessage = QStringLiteral(R"({"full_text": "Hi Helena,\n\nThanks for connecting. We are raising a 2M seed for Nimbus )"
                                                R"(Labs and your insurtech portfolio makes you the investor we most want to talk to.", "tone": "warm"})");
    values.emailColdMessage = QStringLiteral("Dear Helena,\n\nI'm the founder of Nimbus Labs...");
    values.linkedinFollowup1 = QStringLiteral("Hi Helena, following up on my note from last week.");
    // Written as a Python literal, with single quotes, None and True, while the company data below
    // is real JSON. The two fields need different reading, so neither should be rewritten in the
    // style of the other.
    values.rawApolloPeopleData = QStringLiteral(
        R"({'headline': 'General Partner at Northwind Capital', 'photo_url': None, 'employment_history': [)"
        R"({'title': 'General Partner', 'organization_name': 'Northwind Capital', 'organization_id': 'nw', 'current': True, 'start_date': '2019-04-01', 'end_date': None},)"
        R"({'title': 'Founder & CEO', 'organization_name': 'Paylane', 'organization_id': 'pl', 'current': False, 'start_date': '2013-02-01', 'end_date': '2018-11-30'},)"
        R"({'title': 'Product Manager', 'organization_name': 'Kreditbank', 'organization_id': 'kb', 'current': False, 'start_date': '2010-09-01', 'end_date': '2013-01-31'}]})");
    // Keyed by the organization_id values of the employment history above: nw, pl and kb. A key
    // without its partner there would leave a job without company data. The entries grow thinner
    // on purpose of variety: nw has a brief and keywords, pl a short description and an owner, kb
    // little more than industry and head count.
    values.rawApolloCompanyData = QStringLiteral(
        R"({"nw": {"organization": {"name": "Northwind Capital", "website_url": "http://northwindcapital.example", "linkedin_url": "http://linkedin.com/company/northwind",)"
        R"( "industry": "venture capital & private equity", "city": "Berlin", "state": "Berlin", "estimated_num_employees": 18, "founded_year": 2016,)"
        R"( "total_funding_printed": "120M"}, "enhanced_brief_description": "Seed fund for European fintech and insurance software.",)"
        R"( "enhanced_keywords": ["fintech", "insurtech", "seed", "B2B SaaS"]},)"
        R"( "pl": {"organization": {"name": "Paylane", "industry": "financial services", "city": "Hamburg",)"
        R"( "short_description": "Payment processing for online merchants in Central Europe.", "owned_by_organization": {"id": "ad", "name": "Adyra Payments"}}},)"
        R"( "kb": {"organization": {"name": "Kreditbank", "industry": "banking", "estimated_num_employees": 4200}}})");
    return Investor(values);
}

// Returns the open Values rather than a finished Investor, so that notScoredDetailInvestor can
// take fields away before the Investor is built. A change here shows in both the plain and the
// not-scored pictures.
Investor::Values plainDetailValues()
{
    Investor::Values values;
    values.supabaseId = QStringLiteral("7a1d3c5e-2b4f-4a6c-8e0d-1f2a3b4c5d6e");
    values.name = QStringLiteral("Tomas Reyes");
    values.linkedInUrl = QStringLiteral("https://www.linkedin.com/in/tomas-reyes");
    values.status = QStringLiteral("not contacted");
    values.headline = QStringLiteral("Angel investor · Former CTO at Cloudmesh");
    values.location = QStringLiteral("Lisbon, Portugal");
    values.profileSummary = QStringLiteral("Engineer turned angel investor with twenty cheques in developer tools and data infrastructure.");
    values.finalSimilarityScore = 0.72;
    values.shortReason = QStringLiteral("Invests in technical founders building infrastructure; strong network among Iberian engineering teams.");
    // The reasons are a JSON object here, where the enriched investor has bulleted text, so both
    // stored forms are drawn. One entry is "N/A", a reason with nothing to tell.
    values.reasonToInvest = QStringLiteral(R"({"industry_overlap": "Backs B2B software close to the company's market.",)"
                                           R"( "technical_background": "Former CTO; can judge the platform's architecture.",)"
                                           R"( "market_exposure": "N/A", "network_value": "Knows most engineering leads in Lisbon."})");
    values.detailedExperienceEducationSummary =
        QStringLiteral("Twelve years building distributed systems, four of them leading engineering at Cloudmesh through its Series B.");
    // Experience and education are JSON arrays kept as text. Only the second job has a
    // description, so the list is drawn with and without one.
    values.experiences = QStringLiteral(
        R"([{"position_title": "Angel Investor", "company_name": "Self-employed", "date_range": "2020 - Present", "location": "Lisbon"},)"
        R"( {"position_title": "CTO", "company_name": "Cloudmesh", "date_range": "2014 - 2020", "location": "Porto",)"
        R"( "description": "Grew the engineering team from 4 to 60 people."}])");
    values.education = QStringLiteral(R"([{"institution_name": "Instituto Superior Técnico", "degree": "MSc", "field_of_study": "Computer Science", "date_range": "2006 - 2011"}])");
    values.linkedinConnectionMessage = QStringLiteral("Hi Tomas, fellow engineer here, building developer tooling in Lisbon. Would love to connect.");
    return values;
}

Investor plainDetailInvestor()
{
    return Investor(plainDetailValues());
}

// The same researched person before Find Matches scored them: no score and no reasons yet.
Investor notScoredDetailInvestor()
{
    // Starts from the plain investor so that the two sets of pictures differ only by what scoring
    // adds. reset() empties the score instead of setting it to 0, which would still be a score.
    Investor::Values values = plainDetailValues();
    values.finalSimilarityScore.reset();
    values.shortReason.clear();
    values.reasonToInvest.clear();
    return Investor(values);
}

// A person the founder imported with their own messages, as the import without research stores them.
Investor ownMessagesDetailInvestor()
{
    Investor::Values values;
    values.supabaseId = QStringLiteral("9c2e4a6b-1d3f-4e5a-8b7c-2d4e6f8a0b1c");
    values.name = QStringLiteral("Lena Sørensen");
    values.linkedInUrl = QStringLiteral("https://www.linkedin.com/in/lena-sorensen");
    values.status = QStringLiteral("not contacted");
    values.headline = QStringLiteral("Not available");
    values.location = QStringLiteral("Not available");
    values.summary = QStringLiteral("Not available");
    // The row does hold a number, although the sheet is meant to show no score for such a person.
    // Both reason fields carry the shared ownMessagesReason constant, which no other investor here
    // has; using the constant keeps this row in step with the code that compares against it.
    values.finalSimilarityScore = 0.99;
    values.reasonToInvest = Investor::ownMessagesReason;
    values.shortReason = Investor::ownMessagesReason;
    values.reachedOut = true;
    values.linkedinConnectionMessage = QStringLiteral("Hi Lena, glad to connect.");
    values.linkedinColdMessage = QStringLiteral("Coffee in Copenhagen next week?");
    return Investor(values);
}

// Presents one investor's sheet, saves it at the top and at the messages, and closes it again. The
// name is the stem of the files: "investor-detail-plain" gives investor-detail-plain.png,
// investor-detail-plain-messages.png and, with openFoldedParts, investor-detail-plain-open.png.
// That flag needs an investor whose sheet has all three folded parts, since the buttons are looked
// up by name and clicked directly.
bool renderDetailSheet(screens::Context &context, const Investor &investor, const QString &name, bool openFoldedParts)
{
    InvestorDetailView *sheet = InvestorDetailView::present(&context.window, investor, [] {});
    bool saved = screens::save(&context.window, context.folder, name + QStringLiteral(".png"));
    sheet->scrollToMessages();
    saved = screens::save(&context.window, context.folder, name + QStringLiteral("-messages.png")) && saved;
    if (openFoldedParts) {
        for (const char *button : {"rationaleButton", "experienceDetailsButton", "educationDetailsButton"})
            sheet->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        // Opening the parts changes the height of the content, so the layout must settle before
        // the card's position is measured.
        screens::settle();
        auto *scroll = sheet->findChild<QScrollArea *>(QStringLiteral("investorDetailScroll"));
        const QWidget *analysis = sheet->findChild<QWidget *>(QStringLiteral("aiAnalysisCard"));
        // The card's top is measured in the scrolled content, not in the window, so it can serve
        // as a scroll value. Taking off 24 leaves a small gap above the card: a card at 600
        // scrolls to 576. For a card nearer the top than 24 the scroll bar stops at its minimum.
        scroll->verticalScrollBar()->setValue(analysis->mapTo(scroll->widget(), QPoint(0, 0)).y() - 24);
        saved = screens::save(&context.window, context.folder, name + QStringLiteral("-open.png")) && saved;
    }
    sheet->dismissSheet();
    // Gives the closing sheet time to go, because the next one is presented over the same window.
    screens::settle(400);
    return saved;
}

// The enriched sheet's row is not in the founder's list: a status picked there is not stored.
bool renderStatusNotChanged(screens::Context &context)
{
    InvestorDetailView *sheet = InvestorDetailView::present(&context.window, enrichedDetailInvestor(), [] {});
    // The stored status is "message sent", so "replied" is a real change. The call is awaited,
    // which puts the picture after the attempt has ended rather than in the middle of it. The next
    // sheet builds its investor anew, so nothing picked here carries over.
    screens::awaited(sheet->viewModel()->updateContactStatus(QStringLiteral("replied")));
    screens::settle();
    const bool saved = screens::save(&context.window, context.folder, QStringLiteral("investor-detail-status-not-changed.png"));
    sheet->dismissSheet();
    screens::settle(400);
    return saved;
}

// An edit typed, the sheet closed and opened again: the edit is there, still unsaved.
bool renderKeptTyping(screens::Context &context)
{
    InvestorDetailView *sheet = InvestorDetailView::present(&context.window, ownMessagesDetailInvestor(), [] {});
    // findChild gives one row when several share this name, and the button and editor are then
    // searched inside that row, so the edit stays within a single message.
    auto *row = sheet->findChild<QWidget *>(QStringLiteral("messageRow"));
    row->findChild<QPushButton *>(QStringLiteral("messageEditButton"))->click();
    auto *editor = row->findChild<QPlainTextEdit *>(QStringLiteral("messageEditor"));
    // The cursor goes to the end first, so the new sentence follows the message instead of landing
    // wherever the cursor stood; its leading space parts the two.
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral(" I saw your talk on climate funds in Aarhus."));
    sheet->dismissSheet();
    screens::settle(400);
    // A fresh Investor with the same id and the same stored messages is passed in, so the added
    // sentence can only come from what was kept when the first sheet closed. The row and editor
    // found above belong to that first sheet and must not be used from here on.
    sheet = InvestorDetailView::present(&context.window, ownMessagesDetailInvestor(), [] {});
    sheet->scrollToMessages();
    const bool saved = screens::save(&context.window, context.folder, QStringLiteral("investor-detail-kept-typing.png"));
    // Cancel ends the edit before the sheet closes. The same person is presented again by
    // renderInvestorDetail, and those pictures are to show the messages as stored, not this
    // typing.
    sheet->findChild<QWidget *>(QStringLiteral("messageRow"))->findChild<QPushButton *>(QStringLiteral("messageCancelButton"))->click();
    sheet->dismissSheet();
    screens::settle(400);
    return saved;
}

// Each result goes into a variable of its own, or the call stands first in its && chain, so a
// failed picture does not keep the later ones from being drawn. The typing test runs before the
// own-messages pictures and cleans up after itself. The plain investor comes last and is the only
// one drawn with its folded parts open.
bool renderInvestorDetail(screens::Context &context)
{
    const bool kept = renderKeptTyping(context);
    const bool notChanged = renderStatusNotChanged(context) && kept;
    const bool enriched = renderDetailSheet(context, enrichedDetailInvestor(), QStringLiteral("investor-detail-enriched"), false);
    const bool own = renderDetailSheet(context, ownMessagesDetailInvestor(), QStringLiteral("investor-detail-own-messages"), false);
    const bool notScored = renderDetailSheet(context, notScoredDetailInvestor(), QStringLiteral("investor-detail-not-scored"), false);
    return renderDetailSheet(context, plainDetailInvestor(), QStringLiteral("investor-detail-plain"), true) && enriched && own && notChanged
        && notScored;
}

// Made at program start, this object hands the screen's name and its function to the gallery;
// nothing else in the file calls renderInvestorDetail.
const screens::Registration investorDetail(160, "investor-detail", renderInvestorDetail);

} // namespace
