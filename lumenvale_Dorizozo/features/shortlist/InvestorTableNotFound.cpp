// InvestorTableViewModel: placeholders for profiles that no longer exist on LinkedIn, named
// through the investor directory.
#include "features/shortlist/InvestorTableViewModel.h"

#include "models/JsonRowReader.h"
#include "platform/SignalWait.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"
#include "services/session/SessionServices.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace {

const QString notFoundNameMarker = QStringLiteral("profile not found");
const QStringList notFoundHeadlineMarkers = {QStringLiteral("linkedin profile no longer exists"), QStringLiteral("profile no longer available")};

// The placeholders of one load while their names are looked up, a few at a time.
struct PlaceholderLookups
{
    QList<InvestorTableViewModel::ProfileNotFoundEntry> entries;
    qsizetype next = 0;
    int running = 0;
    QList<Investor> made;
};

} // namespace

Decoded<InvestorTableViewModel::ProfileNotFoundEntry> InvestorTableViewModel::ProfileNotFoundEntry::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProfileNotFoundEntry entry;
    entry.id = reader.requiredText(QStringLiteral("id"));
    entry.profile_url = reader.optionalText(QStringLiteral("profile_url"));
    entry.name = reader.optionalText(QStringLiteral("name"));
    entry.headline = reader.optionalText(QStringLiteral("headline"));
    entry.created_at = reader.optionalText(QStringLiteral("created_at"));
    if (reader.failed())
        return reader.error();
    return entry;
}

bool InvestorTableViewModel::ProfileNotFoundEntry::isNotFound() const
{
    if (name.value_or(QString()).toLower().contains(notFoundNameMarker))
        return true;
    const QString loweredHeadline = headline.value_or(QString()).toLower();
    return std::any_of(notFoundHeadlineMarkers.cbegin(), notFoundHeadlineMarkers.cend(),
                       [&](const QString &marker) { return loweredHeadline.contains(marker); });
}

QCoro::Task<std::optional<QList<Investor>>> InvestorTableViewModel::fetchProfileNotFoundEntries(QString userId)
{
    QPointer<InvestorTableViewModel> self(this);
    QList<BackendFilter> markers{BackendFilter::containsText(QStringLiteral("name"), notFoundNameMarker)};
    for (const QString &marker : notFoundHeadlineMarkers)
        markers.append(BackendFilter::containsText(QStringLiteral("headline"), marker));
    BackendQuery query = client()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("id, profile_url, name, headline, created_at"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("archived"), false)
        .anyOf(markers);
    const BackendResult<QJsonArray> rows = co_await query.selectAllByKey(PageOrder::by(QStringLiteral("created_at")), pageSize);
    if (!self)
        co_return std::nullopt;
    const Decoded<QList<ProfileNotFoundEntry>> entries =
        rows.ok() ? decodeRowArray<ProfileNotFoundEntry>(rows.value(), &ProfileNotFoundEntry::fromJson)
                  : Decoded<QList<ProfileNotFoundEntry>>(DecodeError{DecodeError::Kind::DataCorrupted, {}, rows.error().description()});
    if (!entries) {
        printConsoleLine(QStringLiteral("🔄 InvestorTableViewModel: Error loading Profile Not Found entries: ") + entries.error().description());
        co_return std::nullopt;
    }
    QList<ProfileNotFoundEntry> marked;
    for (const ProfileNotFoundEntry &entry : entries.value()) {
        if (entry.isNotFound())
            marked.append(entry);
    }
    const QList<Investor> placeholders = co_await makeProfileNotFoundPlaceholders(marked);
    if (!self)
        co_return std::nullopt;
    printConsoleLine(QStringLiteral("🔄 InvestorTableViewModel: Loaded %1 temporary Profile Not Found entries").arg(placeholders.size()));
    co_return placeholders;
}

QCoro::Task<QList<Investor>> InvestorTableViewModel::makeProfileNotFoundPlaceholders(QList<ProfileNotFoundEntry> entries)
{
    QPointer<InvestorTableViewModel> self(this);
    auto lookups = std::make_shared<PlaceholderLookups>();
    lookups->entries = std::move(entries);
    // Each worker names the next entry until none is left; the list follows the order of completion.
    const auto worker = [](QPointer<InvestorTableViewModel> model, std::shared_ptr<PlaceholderLookups> run) -> QCoro::Task<> {
        while (model && run->next < run->entries.size()) {
            const ProfileNotFoundEntry entry = run->entries.at(run->next++);
            const QString name = co_await model->lookupInvestorName(entry.profile_url.value_or(QString()));
            run->made.append(makeProfileNotFoundPlaceholder(entry, name));
        }
        --run->running;
        if (model)
            Q_EMIT model->placeholderLookupsSettled();
    };
    const int workers = static_cast<int>(std::min<qsizetype>(lookupConcurrency, lookups->entries.size()));
    lookups->running = workers;
    for (int started = 0; started < workers; ++started)
        worker(self, lookups);
    while (lookups->running > 0) {
        const bool settled = co_await SignalWait(this, &InvestorTableViewModel::placeholderLookupsSettled);
        if (!settled)
            co_return {};
    }
    co_return lookups->made;
}

Investor InvestorTableViewModel::makeProfileNotFoundPlaceholder(const ProfileNotFoundEntry &entry, const QString &name)
{
    Investor::Values values;
    values.supabaseId = entry.id;
    values.name = name.isEmpty() ? unknownInvestor : name;
    values.company = QStringLiteral("Profile No Longer Available");
    values.linkedInUrl = entry.profile_url.value_or(QString());
    values.status = QStringLiteral("inactive");
    values.feedback = QStringLiteral("Feedback unavailable");
    values.reasonToInvest = QStringLiteral("Reason unavailable");
    values.shortReason = QStringLiteral("Reason unavailable");
    values.website = QStringLiteral("Website unavailable");
    values.experiences = QStringLiteral("Experience unavailable");
    values.education = QStringLiteral("Education unavailable");
    values.headline = QStringLiteral("This investor is currently not active");
    values.currentPosition = QStringLiteral("Position unavailable");
    values.location = QStringLiteral("Location unavailable");
    values.summary = QStringLiteral("Summary unavailable");
    return Investor(values);
}

QString InvestorTableViewModel::lookupIdentifier(const QString &profileURL)
{
    QString text = profileURL.toLower();
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    text = text.trimmed();
    for (const QString &marker : {QStringLiteral("/in/"), QStringLiteral("/pub/")}) {
        const qsizetype at = text.indexOf(marker);
        if (at < 0)
            continue;
        QString identifier = text.mid(at + marker.size());
        static const QRegularExpression end(QStringLiteral("[/?#]"));
        const qsizetype cut = identifier.indexOf(end);
        if (cut >= 0)
            identifier.truncate(cut);
        return identifier;
    }
    return {};
}

QCoro::Task<QString> InvestorTableViewModel::lookupInvestorName(QString profileURL)
{
    if (profileURL.isEmpty() || !SessionServices::currentSession().isAuthenticated())
        co_return unknownInvestor;
    const QString identifier = lookupIdentifier(profileURL);
    if (identifier.isEmpty()) {
        printConsoleLine(QStringLiteral("🔄 InvestorTableViewModel: Could not extract identifier from URL: ") + profileURL);
        co_return unknownInvestor;
    }
    printConsoleLine(QStringLiteral("🔄 InvestorTableViewModel: Looking up name for identifier: ") + identifier);
    BackendQuery query = client()->from(QStringLiteral("angel_investors"));
    query.select(QStringLiteral("name, linkedin, link"))
        .anyOf({BackendFilter::containsText(QStringLiteral("linkedin"), identifier), BackendFilter::containsText(QStringLiteral("link"), identifier)})
        .limit(5);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("❌ InvestorTableViewModel: Error fetching name from angel_investors: ") + response.error().description());
        co_return unknownInvestor;
    }
    for (const QJsonValue &value : response->rows()) {
        JsonRowReader row(value.toObject());
        const std::optional<QString> name = row.optionalText(QStringLiteral("name"));
        const QString linkedin = row.optionalText(QStringLiteral("linkedin")).value_or(QString()).toLower();
        const QString link = row.optionalText(QStringLiteral("link")).value_or(QString()).toLower();
        if (row.failed()) {
            printConsoleLine(QStringLiteral("❌ InvestorTableViewModel: Error fetching name from angel_investors: ") + row.error().description());
            co_return unknownInvestor;
        }
        if (linkedin.contains(identifier) || link.contains(identifier)) {
            const QString found = name.value_or(unknownInvestor);
            printConsoleLine(QStringLiteral("✅ InvestorTableViewModel: Found matching name: ") + found);
            co_return found;
        }
    }
    printConsoleLine(QStringLiteral("❌ InvestorTableViewModel: No matching investor found for identifier: ") + identifier);
    co_return unknownInvestor;
}
