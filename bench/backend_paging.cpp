// Paging the investor directory on the embedded backend: the first page of 100 ordered by name
// with a five-column case-insensitive search and its exact count, through HTTP (the count from
// the trigram index for needles of three characters or more, the page from it when they are
// rare) and as a scan of the folded search text run on the
// SQLite file directly; and the import of the whole directory with and without the trigram
// index. The directory holds 100,000 generated investors. The server counts a search once per
// change of the file, so HTTP is measured both ways.
#include "BenchmarkRun.h"
#include "DemoInvestorGenerator.h"
#include "EmbeddedBackend.h"
#include "GeneratedDirectory.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>


namespace {

constexpr int InvestorCount = 100000;
constexpr int PageSize = 100;
constexpr int PageOffset = 0;
// The app's global search columns.
const QStringList SearchColumns = {"name", "description", "primary_job_title", "current_organization_name",
                                   "company_name"};
const QString SelectColumns = QStringLiteral("id,name,link,company_categories,location_identifiers,investor_type,"
                                             "investor_stage,primary_job_title,current_organization_name,company_name");

// The directory, the server and a signed-in user, made once for all runs.
struct Directory
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    QNetworkAccessManager network;
    QByteArray accessToken;

    Directory()
    {
        GeneratedDirectory::serve(folder.path(), InvestorCount, backend);
        QNetworkRequest request(QUrl(backend.url().toString() + "/auth/v1/signup"));
        request.setRawHeader("apikey", backend.anonKey().toLatin1());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const QByteArray body = R"({"email":"bench@example.com","password":"bench-password"})";
        accessToken = QJsonDocument::fromJson(send(request, "POST", body)).object().value("access_token").toString().toLatin1();
    }

    QByteArray send(QNetworkRequest request, const QByteArray &method, const QByteArray &body = {},
                    QByteArray *contentRange = nullptr)
    {
        QNetworkReply *reply = network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        if (contentRange)
            *contentRange = reply->rawHeader("Content-Range");
        if (reply->error() != QNetworkReply::NoError)
            qFatal("request failed: %s", answer.constData());
        reply->deleteLater();
        return answer;
    }

    static Directory &shared()
    {
        static Directory directory;
        return directory;
    }
};

QString orFilter(const QString &term)
{
    QStringList parts;
    for (const QString &column : SearchColumns)
        parts.append(QStringLiteral("%1.ilike.*%2*").arg(column, term));
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Needles of one to eight characters, frequent and rare: from three characters on the server
// answers from the trigram index, shorter ones by a scan of the folded search text.
const QStringList Terms = {"a", "ra", "ven", "quo", "vent", "quin", "ventures", "quinelle"};

QString termFor(const benchmark::State &state) { return Terms.at(int(state.range(0))); }

qint64 totalOf(const QByteArray &contentRange)
{
    return contentRange.mid(contentRange.indexOf('/') + 1).toLongLong();
}

// The server keeps a search's count until the file changes; a write from another connection
// before each request makes it count afresh. Such a write also empties every connection's page
// cache, so the direct runs take the same write to compare like with like.
void touchDirectory(SqliteDatabase &db)
{
    db.exec("INSERT INTO schema_migrations (version, applied_at) VALUES (-1, 'bench');"
            "DELETE FROM schema_migrations WHERE version = -1;");
}

void pageThroughHttp(benchmark::State &state)
{
    Directory &directory = Directory::shared();
    const QString term = termFor(state);
    QNetworkRequest request(QUrl(QStringLiteral("%1/rest/v1/angel_investors?select=%2&or=%3&order=name.asc&limit=%4&offset=%5")
                                     .arg(directory.backend.url().toString(), SelectColumns,
                                          QString::fromLatin1(QUrl::toPercentEncoding(orFilter(term))),
                                          QString::number(PageSize), QString::number(PageOffset))));
    request.setRawHeader("apikey", directory.backend.anonKey().toLatin1());
    request.setRawHeader("Authorization", "Bearer " + directory.accessToken);
    request.setRawHeader("Prefer", "count=exact");
    SqliteDatabase writer;
    QString error;
    writer.open(QDir(directory.folder.path()).filePath("backend.sqlite"), &error);
    const bool afterWrite = state.range(1) == 1;
    qint64 rows = 0;
    QByteArray contentRange;
    for (auto _ : state) {
        if (afterWrite) {
            state.PauseTiming();
            touchDirectory(writer);
            state.ResumeTiming();
        }
        const QByteArray body = directory.send(request, "GET", {}, &contentRange);
        rows = QJsonDocument::fromJson(body).array().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["matches"] = double(totalOf(contentRange));
}

void pageThroughSqlite(benchmark::State &state)
{
    Directory &directory = Directory::shared();
    const QString term = termFor(state);
    SqliteDatabase db;
    QString error;
    db.open(QDir(directory.folder.path()).filePath("backend.sqlite"), &error);
    const QString where = QStringLiteral("dz_contains_any(?, %1)").arg(TableCatalogue::quoted(TableCatalogue::searchTextColumn()));
    const QString pattern = term.toCaseFolded();
    SqliteDatabase writer;
    writer.open(QDir(directory.folder.path()).filePath("backend.sqlite"), &error);
    const bool afterWrite = state.range(1) == 1;
    qint64 rows = 0;
    for (auto _ : state) {
        if (afterWrite) {
            state.PauseTiming();
            touchDirectory(writer);
            state.ResumeTiming();
        }
        SqliteStatement page = db.prepare(QStringLiteral("SELECT %1 FROM angel_investors WHERE (%2) ORDER BY name ASC LIMIT ? OFFSET ?")
                                              .arg(SelectColumns, where));
        const QVariantList binds{pattern};
        page.bindAll(binds + QVariantList{PageSize, PageOffset});
        rows = 0;
        while (page.next()) {
            for (int c = 0; c < page.columnCount(); ++c)
                benchmark::DoNotOptimize(page.text(c));
            ++rows;
        }
        SqliteStatement count = db.prepare(QStringLiteral("SELECT count(*) FROM angel_investors WHERE (%1)").arg(where));
        count.bindAll(binds);
        count.next();
        benchmark::DoNotOptimize(count.int64(0));
    }
    state.counters["rows"] = double(rows);
}

// Loads the whole directory into a fresh folder, as an import does: the rows go in through the
// folding trigger and the trigram index takes them in one fill at the end. Argument 1 first drops
// the trigram index and its triggers, which is the import as it was before the index.
void importDirectory(benchmark::State &state)
{
    const bool withoutTrigrams = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        GeneratedDirectory::fill(folder.path(), 0);
        SqliteDatabase db;
        QString error;
        db.open(QDir(folder.path()).filePath("backend.sqlite"), &error);
        if (withoutTrigrams) {
            db.exec("DROP TRIGGER angel_investors__trigram_insert; DROP TRIGGER angel_investors__trigram_update;"
                    "DROP TRIGGER angel_investors__trigram_delete; DROP TABLE angel_investors__trigram;");
        }
        state.ResumeTiming();
        if (!DemoInvestorGenerator::load(db, *TableCatalogue::builtIn().table("angel_investors"), InvestorCount, &error))
            qFatal("import: %s", qPrintable(error));
    }
}

} // namespace

// Arguments: the index of the search term in Terms; a write before each run (1: a new search,
// counted afresh) or none (0, where the server answers later pages with the count it already has).
// The direct runs are the scan of the folded search text that every search took before the index.
void everyTerm(benchmark::internal::Benchmark *bench)
{
    for (int term = 0; term < int(Terms.size()); ++term) {
        bench->Args({term, 1});
        bench->Args({term, 0});
    }
}

BENCHMARK(pageThroughHttp)->Apply(everyTerm)->Unit(benchmark::kMillisecond);
BENCHMARK(pageThroughSqlite)->Apply(everyTerm)->Unit(benchmark::kMillisecond);
BENCHMARK(importDirectory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchmarkRun::runSelected(argc, argv);
}
