#include "DemoInvestorGenerator.h"

#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TrigramBulkInsert.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

const QStringList Onsets = {"Ka", "Lo", "Mi", "Ra", "Ve", "Sa", "Ti", "No", "Da", "Fe", "Zu", "Bri", "Tal", "Or",
                            "Ne", "Ju", "Pe", "Ri", "Ma", "Es", "Qui", "Yo", "Gar", "Hel", "Ivo", "Ul", "Xa", "Wen"};
const QStringList Codas = {"ra", "no", "lin", "vi", "sa", "dor", "mel", "ta", "ric", "lia", "ven", "so", "nia", "bel",
                           "rik", "dane", "mora", "lis", "tov", "quin", "za", "reth", "mund", "sen"};

struct Place
{
    const char *location;
    const char *group;
};

const QList<Place> Places = {
    {"Berlin, Berlin, Germany", "European Union (EU), Europe"},
    {"Munich, Bayern, Germany", "European Union (EU), Europe"},
    {"Paris, Ile-de-France, France", "European Union (EU), Europe"},
    {"Amsterdam, Noord-Holland, The Netherlands", "European Union (EU), Europe"},
    {"Stockholm, Stockholms Lan, Sweden", "European Union (EU), Nordic Countries, Europe"},
    {"Madrid, Community of Madrid, Spain", "European Union (EU), Europe"},
    {"London, England, United Kingdom", "Europe"},
    {"Zurich, Zurich, Switzerland", "Europe"},
    {"San Francisco, California, United States", "San Francisco Bay Area, West Coast, North America"},
    {"Palo Alto, California, United States", "San Francisco Bay Area, West Coast, North America"},
    {"New York, New York, United States", "Greater New York Area, East Coast, North America"},
    {"Boston, Massachusetts, United States", "Greater Boston Area, East Coast, North America"},
    {"Austin, Texas, United States", "Southern US, North America"},
    {"Toronto, Ontario, Canada", "Great Lakes, North America"},
    {"Singapore, Central Region, Singapore", "Southeast Asia, Asia-Pacific (APAC)"},
    {"Bangalore, Karnataka, India", "Asia-Pacific (APAC)"},
    {"Tokyo, Tokyo, Japan", "Asia-Pacific (APAC)"},
    {"Sydney, New South Wales, Australia", "Australasia, Asia-Pacific (APAC)"},
    {"Sao Paulo, Sao Paulo, Brazil", "Latin America"},
    {"Lagos, Lagos, Nigeria", "Africa"},
    {"Dubai, Dubai, United Arab Emirates", "Middle East"},
    {"Tel Aviv, Tel Aviv, Israel", "Middle East"},
};

struct IndustryGroup
{
    const char *group;
    QStringList industries;
};

const QList<IndustryGroup> Industries = {
    {"Agriculture and Farming", {"AgTech", "Agriculture", "Aquaculture", "Farming", "Horticulture", "Hydroponics"}},
    {"Apps", {"App Discovery", "Consumer Applications", "Enterprise Applications", "Mobile Apps", "Web Apps"}},
    {"Artificial Intelligence", {"Artificial Intelligence", "Generative AI", "Intelligent Systems", "Machine Learning",
                                 "Natural Language Processing", "Predictive Analytics", "Robotic Process Automation"}},
    {"Blockchain & Cryptocurrency", {"Bitcoin", "Blockchain", "Cryptocurrency", "Decentralized Finance", "Ethereum",
                                     "Smart Contracts", "Web3"}},
    {"Clothing and Apparel", {"Apparel", "Fashion", "Shoes"}},
    {"Mobile", {"Android", "Mobile", "Mobile Devices", "Mobile Payments", "Wireless", "iOS", "mHealth"}},
    {"Navigation and Mapping", {"GPS", "Geospatial", "Indoor Positioning", "Location Based Services", "Navigation"}},
    {"Payments", {"Billing", "Credit Cards", "Fraud Detection", "Payments", "Transaction Processing", "Virtual Currency"}},
    {"Other", {"B2B", "B2C", "Collaboration", "Crowdsourcing", "Enterprise", "Knowledge Management", "Peer to Peer",
               "Project Management", "Sharing Economy", "Small and Medium Businesses", "Social Impact"}},
};

const QStringList Roles = {"Angel Investor", "Partner", "Managing Partner", "General Partner", "Venture Partner",
                           "Principal", "Investment Director", "Founder & CEO", "Board Member", "Associate",
                           "Operating Partner", "Co-Founder"};
const QStringList InvestorTypes = {"Individual/Angel", "Individual/Angel", "Individual/Angel", "Investment Partner",
                                   "Investment Partner", "Individual/Angel, Investment Partner", "Venture Capital",
                                   "Accelerator", "Family Investment Office"};
const QStringList Stages = {"Seed", "Seed, Early Stage Venture", "Early Stage Venture", "Late Stage Venture",
                            "Seed, Early Stage Venture, Late Stage Venture", "Private Equity"};
const QStringList FundSuffixes = {"Ventures", "Capital", "Partners", "Labs", "Holdings", "Growth", "Collective", "Fund"};
const QStringList CompanySuffixes = {"Labs", "Systems", "Works", "Technologies", "Analytics", "Health", "Robotics", "Cloud"};
const QStringList FundingTypes = {"pre_seed", "seed", "angel", "series_a", "series_b", "series_c", "convertible_note", "grant"};
const QStringList FundingStages = {"seed", "early_stage_venture", "late_stage_venture", "ipo", "m_and_a"};
const QStringList Employees = {"c_00001_00010", "c_00011_00050", "c_00051_00100", "c_00101_00250", "c_00251_00500",
                               "c_00501_01000", "c_01001_05000"};
const QStringList Schools = {"Northbridge Institute of Technology", "Valecrest University", "Harrowmont Business School",
                             "Lindqvist Polytechnic", "Saint Orla College"};

// The role inside a sentence, with its article: "an angel investor", "a founder & CEO".
QString roleInSentence(const QString &role)
{
    QStringList words = role.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (word != word.toUpper())
            word = word.toLower();
    }
    const QString phrase = words.join(QLatin1Char(' '));
    const bool vowel = !phrase.isEmpty() && QStringLiteral("aeiou").contains(phrase.front());
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + phrase;
}

} // namespace

DemoInvestorGenerator::DemoInvestorGenerator(quint64 seed) : m_state(seed) {}

// SplitMix64: tiny, fast, and the same on every platform (unlike the standard distributions).
quint64 DemoInvestorGenerator::next()
{
    quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int DemoInvestorGenerator::below(int bound) { return bound <= 0 ? 0 : int(next() % quint64(bound)); }

QString DemoInvestorGenerator::syllableName(int syllables)
{
    QString name = pick(Onsets);
    for (int i = 1; i < syllables; ++i)
        name += pick(Codas);
    return name;
}

QString DemoInvestorGenerator::uuid()
{
    const quint64 high = next();
    const quint64 low = next();
    QString hex = QStringLiteral("%1%2").arg(high, 16, 16, QLatin1Char('0')).arg(low, 16, 16, QLatin1Char('0'));
    hex[12] = QLatin1Char('4');
    hex[16] = QLatin1Char("89ab"[low >> 62]);
    return QStringLiteral("%1-%2-%3-%4-%5").arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}

QJsonObject DemoInvestorGenerator::investor(int index)
{
    const QString first = syllableName(2);
    QString last = syllableName(2 + below(2));
    // A few non-ASCII letters make case-insensitive search over them meaningful.
    if (below(12) == 0)
        last.replace(QLatin1Char('o'), QChar(0x00f6));
    if (below(15) == 0)
        last.replace(QLatin1Char('e'), QChar(0x00e9));
    const QString name = first + QLatin1Char(' ') + last;
    // Compiled once, not once per investor.
    static const QRegularExpression notLetter(QStringLiteral("[^a-z]"));
    const QString slug = QStringLiteral("%1-%2-%3").arg(first.toLower(), QString(last.toLower()).normalized(QString::NormalizationForm_KD).remove(notLetter))
                             .arg(index, 5, 10, QLatin1Char('0'));
    const Place &place = pick(Places);
    const Place &companyPlace = below(3) == 0 ? pick(Places) : place;
    const QString fund = syllableName(2) + QLatin1Char(' ') + pick(FundSuffixes);
    const QString company = syllableName(2) + QLatin1Char(' ') + pick(CompanySuffixes);
    const QString role = pick(Roles);
    const QString investorType = pick(InvestorTypes);

    QStringList categories;
    QStringList groups;
    const int categoryCount = 1 + below(4);
    for (int i = 0; i < categoryCount; ++i) {
        const IndustryGroup &group = pick(Industries);
        const QString industry = pick(group.industries);
        if (!categories.contains(industry))
            categories.append(industry);
        if (!groups.contains(QLatin1String(group.group)))
            groups.append(QLatin1String(group.group));
    }
    // Funding spreads over four orders of magnitude, most of it small, as real directories do.
    const double funding = std::round(100000.0 * std::pow(10.0, 3.7 * std::pow(double(below(10000)) / 10000.0, 1.6)) / 1000.0) * 1000.0;
    const double lastRound = std::round(funding * (0.1 + below(60) / 100.0) / 1000.0) * 1000.0;
    const QDate founded(2004 + below(20), 1 + below(12), 1 + below(28));
    const QDate lastFunding = founded.addDays(200 + below(2500));
    const QString experiences = QStringLiteral("%1 at %2").arg(role, fund);
    const QString previous = QStringLiteral("Operator at %1").arg(company);

    QJsonObject row{
        {"id", uuid()},
        {"name", name},
        {"first_name", first},
        {"last_name", last},
        {"link", QStringLiteral("https://directory.example/person/%1").arg(slug)},
        {"linkedin", QStringLiteral("https://www.linkedin.com/in/%1").arg(slug)},
        {"primary_job_title", role},
        {"location_identifiers", QLatin1String(place.location)},
        {"location_group_identifiers", QLatin1String(place.group)},
        {"description", QStringLiteral("%1 is %2 at %3, backing %4 founders in %5.")
                            .arg(name, roleInSentence(role), fund, categories.first(), QString::fromLatin1(place.location).section(QLatin1Char(','), 0, 0))},
        {"organization_name", fund},
        {"organization_link", QStringLiteral("https://directory.example/organization/%1").arg(fund.toLower().replace(QLatin1Char(' '), QLatin1Char('-')))},
        {"current_organization_name", fund},
        {"current_organization_link", QStringLiteral("https://directory.example/organization/%1").arg(fund.toLower().replace(QLatin1Char(' '), QLatin1Char('-')))},
        {"company_name", company},
        {"company_link", QStringLiteral("https://directory.example/organization/%1").arg(company.toLower().replace(QLatin1Char(' '), QLatin1Char('-')))},
        {"company_website", QStringLiteral("https://%1.example").arg(company.toLower().remove(QLatin1Char(' ')))},
        {"company_categories", categories.join(QStringLiteral(", "))},
        {"company_category_groups", groups.join(QStringLiteral(", "))},
        {"company_location_identifiers", QLatin1String(companyPlace.location)},
        {"company_location_group_identifiers", QLatin1String(companyPlace.group)},
        {"company_short_description", QStringLiteral("%1 builds %2 products.").arg(company, categories.first())},
        {"company_description", QStringLiteral("%1 builds %2 products for %3 customers.").arg(company, categories.join(QStringLiteral(" and ")), below(2) ? QStringLiteral("business") : QStringLiteral("consumer"))},
        {"company_funding_total", funding},
        {"company_funding_total_usd", funding},
        {"funding_numeric", funding},
        {"company_last_funding_total", lastRound},
        {"company_last_equity_funding_total", lastRound},
        {"company_equity_funding_total", funding},
        {"company_last_funding_type", pick(FundingTypes)},
        {"company_last_equity_funding_type", pick(FundingTypes)},
        {"company_funding_stage", pick(FundingStages)},
        {"company_num_funding_rounds", 1 + below(8)},
        {"company_num_employees_enum", pick(Employees)},
        {"company_operating_status", below(10) == 0 ? QStringLiteral("closed") : QStringLiteral("active")},
        {"company_founded_on", founded.toString(Qt::ISODate) + QStringLiteral("T00:00:00Z")},
        {"company_last_funding_at", lastFunding.toString(Qt::ISODate) + QStringLiteral("T00:00:00Z")},
        {"company_contact_email", QStringLiteral("hello@%1.example").arg(company.toLower().remove(QLatin1Char(' ')))},
        {"company_founder_identifiers", syllableName(2) + QLatin1Char(' ') + syllableName(3)},
        {"attended_schools", pick(Schools)},
        {"investor_type", investorType},
        {"investor_stage", pick(Stages)},
        {"relevant_experiences", QString::fromUtf8(QJsonDocument(QJsonArray{experiences, previous}).toJson(QJsonDocument::Compact))},
        {"simplified_relevant_experiences", experiences + QStringLiteral("; ") + previous},
        {"created_at", QDate(2024, 1, 1).addDays(index / 100).toString(Qt::ISODate) + QStringLiteral("T09:00:00+00:00")},
        {"updated_at", QDate(2024, 1, 1).addDays(index / 100).toString(Qt::ISODate) + QStringLiteral("T09:00:00+00:00")},
    };
    if (below(3) != 0)
        row.insert("twitter", QStringLiteral("https://twitter.com/%1").arg(first.toLower() + last.left(3).toLower()));
    return row;
}

QList<QJsonObject> DemoInvestorGenerator::generate(int count)
{
    QList<QJsonObject> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(investor(i));
    return rows;
}

bool DemoInvestorGenerator::load(SqliteDatabase &db, const TableInfo &table, int count, QString *error, int *written)
{
    DemoInvestorGenerator generator;
    const QList<QJsonObject> rows = generator.generate(count);
    if (written)
        *written = 0;
    if (rows.isEmpty())
        return true;
    SqliteTransaction transaction(db);
    if (!transaction.isActive()) {
        *error = db.lastError();
        return false;
    }
    TrigramBulkInsert trigrams(db, table);
    InvestorWriter writer(db, table);
    QStringList columns = rows.first().keys();
    if (!columns.contains(QStringLiteral("twitter")))
        columns.append(QStringLiteral("twitter"));
    if (!trigrams.begin(error) || !writer.prepare(columns, error))
        return false;
    SqliteStatement present = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                             .arg(TableCatalogue::quoted(table.name), TableCatalogue::quoted(table.primaryKey)));
    int added = 0;
    for (const QJsonObject &row : rows) {
        present.reset();
        present.bind(1, row.value(table.primaryKey).toString());
        if (present.next())
            continue;
        if (present.failed()) {
            *error = present.error();
            return false;
        }
        if (!writer.write(row, error))
            return false;
        ++added;
    }
    present.reset();
    if (!trigrams.finish(error))
        return false;
    if (!transaction.commit()) {
        *error = db.lastError();
        return false;
    }
    if (written)
        *written = added;
    return true;
}
