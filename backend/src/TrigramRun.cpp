/*
 * Asks a needle as a few ANDed trigrams and then checks, for each candidate row, that they stand
 * at the right distances from each other. expression() and trigramRunFunction() both rely on
 * phraseCountFor() and trigramStart(), so phrase numbers and positions agree; a change to either
 * helper affects both sides. registerOn() has to run on a connection before its queries can name
 * the function.
 */
#include "TrigramRun.h"

#include "TableCatalogue.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int GramLength = TableCatalogue::TrigramLength;

using TokenPlace = qint64; // column in the high half, token offset in the low half

// Column 1, offset 5 packs to 4294967301. Adding a small distance moves the offset within the same
// column, and numeric order is column order, then offset order, which the binary search needs.
TokenPlace tokenPlace(int column, int offset) { return (TokenPlace(column) << 32) | TokenPlace(quint32(offset)); }

// Where the phrase stands in the current row, in column and offset order.
int collectPlaces(const Fts5ExtensionApi *api, Fts5Context *fts, int phrase, std::vector<TokenPlace> *places)
{
    places->clear();
    Fts5PhraseIter iterator;
    int column = -1;
    int offset = -1;
    const int rc = api->xPhraseFirst(fts, phrase, &iterator, &column, &offset);
    if (rc != SQLITE_OK)
        return rc;
    // The iterator reports its end with a negative column, also when the phrase has no place in
    // the row.
    for (; column >= 0; api->xPhraseNext(fts, &iterator, &column, &offset))
        places->push_back(tokenPlace(column, offset));
    return SQLITE_OK;
}

// Where the asked trigram `phrase` of `phrases` starts in a needle of `length` characters.
int trigramStart(int phrase, int phrases, int length)
{
    // The last trigram is aligned to the needle's end and may overlap the one before: a length of
    // 8 gives starts 0, 3 and 5.
    return phrase == phrases - 1 ? length - GramLength : phrase * GramLength;
}

// How many trigrams a needle of `length` characters (at least three) is asked as.
int phraseCountFor(int length)
{
    // Length 8 has span 5, giving 1 + 1 + 1 = 3 trigrams; length 9 has span 6, which divides
    // evenly, giving 2 + 1 = 3.
    const int span = length - GramLength;
    return span / GramLength + 1 + (span % GramLength != 0 ? 1 : 0);
}

void trigramRunFunction(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_INTEGER || sqlite3_value_int(argv[0]) < GramLength) {
        sqlite3_result_error(context, "dz_trigram_run: expects the needle's length", -1);
        return;
    }
    const int length = sqlite3_value_int(argv[0]);
    const int phrases = api->xPhraseCount(fts);
    // With another number of phrases the distances would be computed for the wrong trigrams, so
    // the query fails instead of giving a wrong answer.
    if (phrases != phraseCountFor(length)) {
        sqlite3_result_error(context, "dz_trigram_run: the query does not ask the needle's trigrams", -1);
        return;
    }
    // Reused between rows: the function runs once per candidate row.
    thread_local std::vector<std::vector<TokenPlace>> places;
    places.resize(size_t(phrases));
    for (int phrase = 0; phrase < phrases; ++phrase) {
        if (const int rc = collectPlaces(api, fts, phrase, &places[size_t(phrase)]); rc != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
    }
    // Each place of the first trigram is tried as the needle's start. For length 8 and a first
    // trigram at offset 10, the others must stand at 13 and 15 in the same column.
    const bool holds = std::any_of(places[0].begin(), places[0].end(), [&](TokenPlace first) {
        for (int phrase = 1; phrase < phrases; ++phrase) {
            const std::vector<TokenPlace> &at = places[size_t(phrase)];
            if (!std::binary_search(at.begin(), at.end(), first + trigramStart(phrase, phrases, length)))
                return false;
        }
        return true;
    });
    sqlite3_result_int(context, holds ? 1 : 0);
}

fts5_api *fts5Of(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    // FTS5 hands out its API by writing through this bound pointer during the step; the type name
    // must match exactly or nothing is written. Without FTS5 the prepare above already fails.
    sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

QString TrigramRun::expression(const QString &needle)
{
    const QList<uint> characters = needle.toUcs4();
    const int length = int(characters.size());
    const int count = phraseCountFor(length);
    QStringList grams;
    for (int phrase = 0; phrase < count; ++phrase) {
        // Cutting by code points keeps surrogate pairs whole and matches the character offsets the
        // row check uses.
        const auto *start = reinterpret_cast<const char32_t *>(characters.constData()) + trigramStart(phrase, count, length);
        QString gram = QString::fromUcs4(start, GramLength);
        gram.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        grams.append(QLatin1Char('"') + gram + QLatin1Char('"'));
    }
    return grams.join(QStringLiteral(" AND "));
}

bool TrigramRun::registerOn(sqlite3 *db)
{
    fts5_api *api = fts5Of(db);
    return api && api->xCreateFunction(api, "dz_trigram_run", nullptr, trigramRunFunction, nullptr) == SQLITE_OK;
}
