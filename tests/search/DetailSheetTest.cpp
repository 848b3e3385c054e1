#include "SearchFixture.h"

#include "features/search/AngelInvestorDetailView.h"
#include "features/search/InvestorRowCells.h"
#include "features/search/ReasoningLines.h"
#include "features/search/SimplifiedExperienceItemView.h"
#include "models/Palette.h"
#include "support/RunTask.h"

#include <QAbstractScrollArea>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

class DetailSheetTest : public SearchFixture
{
protected:
    AngelInvestor investorRow(const QUuid &id)
    {
        const QJsonArray rows = [&] {
            BackendQuery query = client->from(QStringLiteral("angel_investors"));
            query.select(AngelInvestor::selectColumns).eq(QStringLiteral("id"), id);
            return runTask(query.execute())->value().rows();
        }();
        return AngelInvestor::fromJson(rows.first().toObject()).value();
    }
};

struct BandCase
{
    double fraction;
    qint64 percent;
    QColor colour;
    const char *word;
};

TEST_F(DetailSheetTest, ScoresAreCutToWholePercentAndColouredByBand)
{
    const QColor grey = Palette::steelGray();
    const QList<BandCase> cases{
        {0.8, 80, Palette::systemGreen(), "Excellent"},   {0.79, 79, Palette::withOpacity(Palette::systemGreen(), 0.7), "Good"},
        {0.65, 65, Palette::withOpacity(Palette::systemGreen(), 0.7), "Good"}, {0.6499, 64, Palette::systemYellow(), "Fair"},
        {0.4, 40, Palette::systemYellow(), "Fair"},      {0.39, 39, Palette::systemOrange(), "Poor"},
        {0.2, 20, Palette::systemOrange(), "Poor"},      {0.19, 19, Palette::systemRed(), "Very Poor"},
        {0.0, 0, Palette::systemRed(), "Very Poor"},     {1.0, 100, Palette::systemGreen(), "Excellent"},
        {1.01, 101, grey, "Unknown"},                    {-0.05, -5, grey, "Unknown"},
        {0.29, 28, Palette::systemOrange(), "Poor"},     {0.57, 56, Palette::systemYellow(), "Fair"},
    };
    for (const BandCase &testCase : cases) {
        SCOPED_TRACE(testCase.fraction);
        const std::optional<qint64> percent = AngelInvestorDetailViewModel::percentOf(testCase.fraction);
        ASSERT_EQ(percent, std::optional<qint64>(testCase.percent));
        EXPECT_EQ(AngelInvestorDetailView::scoreColor(*percent).rgba(), testCase.colour.rgba());
        EXPECT_EQ(AngelInvestorDetailView::ratingWord(*percent), QString::fromUtf8(testCase.word));
    }
    EXPECT_FALSE(AngelInvestorDetailViewModel::percentOf(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(AngelInvestorDetailViewModel::percentOf(1e300));
}

struct ReasoningCase
{
    const char *what;
    QString text;
    QList<ReasoningLine> lines;
};

// One rule for the sheet and the rows: each non-empty line trimmed; "•", "-" or "*" leading a
// line makes it a bullet without that one character; a "•" inside a line starts another one.
// The sheet shows exactly these lines; an expanded row shows them when one is a bullet.
TEST_F(DetailSheetTest, TheSheetAndTheRowsSplitAReasoningIntoTheSameBullets)
{
    const auto paragraph = [](const char *text) { return ReasoningLine{false, QString::fromUtf8(text)}; };
    const auto bullet = [](const char *text) { return ReasoningLine{true, QString::fromUtf8(text)}; };
    const QString mixed = QStringLiteral("Strong fit overall.\n\n\u2022 Backs energy\n- Invests early\n*No space\n   Closing words.   ");
    const QList<ReasoningLine> mixedLines{paragraph("Strong fit overall."), bullet("Backs energy"), bullet("Invests early"),
                                          bullet("No space"), paragraph("Closing words.")};
    const ReasoningCase cases[] = {
        {"every marker, line feeds", mixed, mixedLines},
        {"every marker, carriage returns", QString(mixed).replace(QLatin1Char('\n'), QStringLiteral("\r\n")), mixedLines},
        {"only the first asterisk is the marker", QStringLiteral("**Bold"), {bullet("*Bold")}},
        {"sentences without markers", QStringLiteral("One. Two. Three."), {paragraph("One. Two. Three.")}},
        {"bullets inside one line", QStringLiteral("\u2022 Led two seed rounds \u2022 Sits on a board"),
         {bullet("Led two seed rounds"), bullet("Sits on a board")}},
        {"words before a line's first bullet", QStringLiteral("Backs climate:\u2022 storage\u2022 farms"),
         {paragraph("Backs climate:"), bullet("storage"), bullet("farms")}},
        {"a dash line holding a bullet", QStringLiteral("- Seed rounds \u2022 board seats"), {bullet("Seed rounds"), bullet("board seats")}},
        {"empty markers", QStringLiteral("\u2022 \u2022\n-\n*"), {}},
        {"a stored answer's score marker", QStringLiteral("Fits the company.\nSCORE: 7\n\u2022 Backs companies like this one."),
         {paragraph("Fits the company."), bullet("Backs companies like this one.")}},
        {"a score in the words", QStringLiteral("SCORE: 7 of the 9 deals were seed rounds."), {paragraph("SCORE: 7 of the 9 deals were seed rounds.")}},
        {"a score marker after the words", QStringLiteral("Backs storage. SCORE: 8/10\n\u2022 Sits on boards (SCORE: 7)"),
         {paragraph("Backs storage."), bullet("Sits on boards")}},
        {"a score marker before the words", QStringLiteral("SCORE: 8 - Backs storage."), {paragraph("Backs storage.")}},
    };
    const QSet<QString> none;
    const QHash<QString, ExploreInvestorsViewModel::ProcessedInvestorData> noResearch;
    const QSet<QString> noNames;
    const AngelInvestor investor;
    for (const ReasoningCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReasoningLines::of(c.text), c.lines);

        std::unique_ptr<QWidget> sheet(AngelInvestorDetailView::formatReasoningWithBullets(c.text));
        QList<ReasoningLine> shown;
        for (const QLabel *label : sheet->findChildren<QLabel *>()) {
            if (label->objectName() == QLatin1String("bulletText") || label->objectName() == QLatin1String("paragraph"))
                shown.append({label->objectName() == QLatin1String("bulletText"), label->text()});
        }
        EXPECT_EQ(shown, c.lines) << "the sheet";

        InvestorRowInputs inputs;
        inputs.investor = &investor;
        inputs.processedInvestors = &none;
        inputs.addedInvestors = &none;
        inputs.processedInvestorData = &noResearch;
        inputs.selectedIndustryNames = &noNames;
        InvestorFit fit;
        fit.score = 70;
        fit.reasoning = c.text;
        inputs.fit = fit;
        const InvestorRowCells cells = InvestorRowCells::decide(inputs);
        EXPECT_EQ(cells.reasoningRows, ReasoningLines::holdBullets(c.lines) ? c.lines : QList<ReasoningLine>()) << "the row";
    }
}

struct ColumnCase
{
    const char *name;
    QByteArray body;
    QStringList companies; // the experiences' company names, "-" for none
    bool fallback;
};

TEST_F(DetailSheetTest, ExperienceColumnIsReadInEveryStoredForm)
{
    AngelInvestor investor;
    investor.current_organization_name = QStringLiteral("Org Co");
    const QByteArray acme = R"([{"company_name":"Acme","investor_relationship":"board member"}])";
    const QList<ColumnCase> cases{
        {"list as text", QByteArray(R"({"simplified_relevant_experiences":)") + QJsonDocument(QJsonArray{QString::fromUtf8(acme)}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + "}", {QStringLiteral("Acme")}, false},
        {"list", R"({"simplified_relevant_experiences":)" + acme + "}", {QStringLiteral("Acme")}, false},
        {"null", R"({"simplified_relevant_experiences":null})", {}, false},
        {"empty list", R"({"simplified_relevant_experiences":[]})", {}, false},
        {"empty list as text", R"({"simplified_relevant_experiences":"[]"})", {}, false},
        {"object as text", R"({"simplified_relevant_experiences":"{\"company_name\":\"Acme\"}"})", {QStringLiteral("Org Co")}, true},
        {"empty text", R"({"simplified_relevant_experiences":""})", {QStringLiteral("Org Co")}, true},
        {"number", R"({"simplified_relevant_experiences":7})", {QStringLiteral("Org Co")}, true},
        {"not JSON", R"({"simplified_relevant_experiences":"not json"})", {QStringLiteral("Org Co")}, true},
        {"missing column", R"({})", {QStringLiteral("Org Co")}, true},
        {"odd field types", R"({"simplified_relevant_experiences":[{"company_name":42,"company_categories":["Fintech","SaaS"]},{"company_name":["A"],"company_description":2.5,"investor_relationship":true}]})",
         {QStringLiteral("42"), QStringLiteral("-")}, false},
    };
    for (const ColumnCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QList<SimplifiedExperience> list = SimplifiedExperience::fromColumnRow(testCase.body, investor);
        QStringList companies;
        for (const SimplifiedExperience &experience : list)
            companies.append(experience.company_name.value_or(QStringLiteral("-")));
        EXPECT_EQ(companies, testCase.companies);
        if (testCase.fallback) {
            ASSERT_EQ(list.size(), 1);
            EXPECT_EQ(list.first().investor_relationship, std::optional<QString>(QStringLiteral("Current")));
            EXPECT_EQ(list.first().company_description, std::optional<QString>(QStringLiteral("No detailed description available.")));
        }
    }
    const QList<SimplifiedExperience> odd = SimplifiedExperience::fromColumnRow(cases.last().body, investor);
    EXPECT_EQ(odd[0].company_categories, std::optional<QString>(QStringLiteral("Fintech, SaaS")));
    EXPECT_EQ(odd[1].company_description, std::optional<QString>(QStringLiteral("2.5")));
    EXPECT_EQ(odd[1].investor_relationship, std::optional<QString>(QStringLiteral("true")));
    const SimplifiedExperience encoded = SimplifiedExperience::fromJson(QString::fromLatin1(QByteArray(R"({"company_name":"Enc","company_description":3})").toBase64()));
    EXPECT_EQ(encoded.company_name, std::optional<QString>(QStringLiteral("Enc")));
    EXPECT_FALSE(encoded.company_description);
    EXPECT_EQ(SimplifiedExperienceItemView::capitalized(QStringLiteral("board mEMBER")), QStringLiteral("Board Member"));
}

TEST_F(DetailSheetTest, TheSheetLoadsMatchAndExperiencesAndClosesThroughOnClose)
{
    const QUuid id = addInvestor(QStringLiteral("Ada Capital"),
                                 {{QStringLiteral("description"), QStringLiteral("Backs climate founders.")},
                                  {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/ada")},
                                  {QStringLiteral("simplified_relevant_experiences"),
                                   QStringLiteral(R"([{"company_name":"Acme"},{"company_name":"Beta","investor_relationship":"advisor"}])")}});
    insertRow(QStringLiteral("matched_investors"), {{QStringLiteral("investor_id"), id.toString(QUuid::WithoutBraces)},
                                                    {QStringLiteral("similarity_score"), 0.29},
                                                    {QStringLiteral("reasoning"), QStringLiteral("  Good fit.\n- Energy  \n")}});
    int closed = 0;
    AngelInvestorDetailView sheet(investorRow(id), [&closed] { ++closed; }, context().session);
    QList<int> closedAtDismiss;
    QObject::connect(&sheet, &AngelInvestorDetailView::dismissRequested, &sheet, [&] { closedAtDismiss.append(closed); });
    sheet.resize(1000, 900);
    sheet.show();
    AngelInvestorDetailViewModel *model = sheet.viewModel();
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && !model->isLoadingExperiences(); }));
    EXPECT_EQ(model->matchScore(), std::optional<qint64>(28));
    EXPECT_EQ(model->reasoning(), std::optional<QString>(QStringLiteral("Good fit.\n- Energy")));
    ASSERT_TRUE(model->relevantExperiences());
    EXPECT_EQ(model->relevantExperiences()->size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sheet.findChildren<SimplifiedExperienceItemView *>().size(), 2);
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("ratingWord"))->text(), QStringLiteral("Poor"));
    EXPECT_EQ(sheet.findChild<QPushButton *>(QStringLiteral("linkedinLink"))->property("url").toUrl(), QUrl(QStringLiteral("https://linkedin.com/in/ada")));

    sheet.findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closedAtDismiss, (QList<int>{1, 2}));
}

// A founder opening the sheet over the main window sees every section start without scrolling.
TEST_F(DetailSheetTest, EverySectionTitleIsWhollyInsideTheOpenedPanel)
{
    const QUuid id = addInvestor(QStringLiteral("Bribel Gartabel"),
                                 {{QStringLiteral("primary_job_title"), QStringLiteral("Board Member")},
                                  {QStringLiteral("location_identifiers"), QStringLiteral("Stockholm, Sweden")},
                                  {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/bribel")},
                                  {QStringLiteral("description"), QStringLiteral("A board member backing billing founders in Stockholm, who "
                                                                                 "answers every founder who writes with a clear question.")}});
    insertRow(QStringLiteral("matched_investors"),
              {{QStringLiteral("investor_id"), id.toString(QUuid::WithoutBraces)},
               {QStringLiteral("similarity_score"), 0.86},
               {QStringLiteral("reasoning"),
                QStringLiteral("Backs early climate hardware.\n- Led two seed rounds\n- Sits on a board\n- Prefers B2B")}});
    AngelInvestorDetailView sheet(investorRow(id), [] {}, context().session);
    sheet.resize(1440, 900);
    sheet.show();
    ASSERT_TRUE(waitFor([&] { return !sheet.viewModel()->isLoading() && !sheet.viewModel()->isLoadingExperiences(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    auto *panel = sheet.findChild<QAbstractScrollArea *>(QStringLiteral("detailPanel"));
    ASSERT_NE(panel, nullptr);
    const QRect shown(panel->viewport()->mapTo(&sheet, QPoint()), panel->viewport()->size());
    for (const QString &title : {QStringLiteral("About"), QStringLiteral("AI Analysis"), QStringLiteral("Relevant Experiences")}) {
        const QList<QLabel *> labels = sheet.findChildren<QLabel *>();
        const auto found = std::find_if(labels.begin(), labels.end(), [&](const QLabel *label) { return label->text() == title; });
        ASSERT_NE(found, labels.end()) << title.toStdString();
        const QRect area((*found)->mapTo(&sheet, QPoint()), (*found)->size());
        EXPECT_TRUE(shown.contains(area)) << title.toStdString() << " lies at y " << area.top() << " to " << area.bottom() << ", the panel ends at "
                                          << shown.bottom();
    }
}

TEST_F(DetailSheetTest, SignedOutShowsTheEmptyStateAndALoadEndingAfterCloseChangesNothing)
{
    const QUuid id = addInvestor(QStringLiteral("Bea"));
    AngelInvestorDetailViewModel signedOut(investorRow(id), context(false).session);
    ASSERT_TRUE(runVoidTask(signedOut.load()));
    EXPECT_FALSE(signedOut.matchScore());
    EXPECT_FALSE(signedOut.relevantExperiences());
    EXPECT_EQ(signedOut.experiencesError(), std::optional<QString>(QStringLiteral("User not authenticated")));
    EXPECT_FALSE(signedOut.isLoadingExperiences());

    auto *closing = new AngelInvestorDetailViewModel(investorRow(id), context().session);
    closing->load();
    delete closing;
    AngelInvestorDetailViewModel later(investorRow(id), context().session);
    ASSERT_TRUE(runVoidTask(later.load()));
    EXPECT_TRUE(later.relevantExperiences());
}

} // namespace
