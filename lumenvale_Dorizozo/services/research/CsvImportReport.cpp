/*
 * Builds one line of text from the counts of an import. The counts are public fields;
 * countRefusal() and countResearched() adjust some of them, while sentence() changes none, so it
 * has to be called after the last adjustment. The line starts with addedText(), goes on with the
 * people already known, and then adds the failed people and the skipped rows as sentences of their
 * own. skippedRows() gives the total of the skipped rows and skipReasons() its parts, so both must
 * cover the same counts.
 */
#include "services/research/CsvImportReport.h"

#include "models/CountText.h"
#include "services/research/CsvFileText.h"
#include "services/research/CsvLineNames.h"

#include <QStringList>

#include <algorithm>

namespace {

// Rows named in the sentence at most; a longer list ends in "…".
constexpr qsizetype namedRowCount = 3;

QString countOf(qsizetype count, const char *one, const char *many)
{
    return CountText::of(count, QString::fromUtf8(one), QString::fromUtf8(many));
}

// "2 with a quote that never closes (lines 3, 7)".
QString namedRowsText(const QList<qsizetype> &rows, const QString &why)
{
    // The count and the reason go in ahead of the line list, which names each line once and stops
    // after namedRowCount.
    return QStringLiteral("%1 %2 (%3)").arg(rows.size()).arg(why, CsvLineNames::listed(rows, namedRowCount));
}

// "2 with letters that can’t be read (line 4 “Bj�rn Ek”, line 9 “Zo� Lind”)".
QString unreadableRowsText(const CsvImportReport &report)
{
    const QString why = QStringLiteral("with letters that can’t be read");
    QStringList named;
    // The name comes from the file and may itself hold “%1”. Passing it together with the line in
    // one arg() call, and joining the names in last below, keeps such text from being taken for a
    // placeholder.
    for (qsizetype at = 0; at < report.unreadableRows.size() && at < namedRowCount; ++at)
        named.append(QStringLiteral("%1 “%2”").arg(CsvLineNames::one(report.unreadableRows[at].row), report.unreadableRows[at].name));
    if (report.unreadableRows.size() > namedRowCount)
        named.append(QStringLiteral("…"));
    return QStringLiteral("%1 %2 (%3)").arg(report.unreadableRows.size()).arg(why, named.join(QStringLiteral(", ")));
}

QStringList skipReasons(const CsvImportReport &report)
{
    QStringList reasons;
    if (report.withoutProfileLink > 0)
        reasons.append(QStringLiteral("%1 without a LinkedIn profile link").arg(report.withoutProfileLink));
    if (report.notAProfile > 0)
        reasons.append(countOf(report.notAProfile, "LinkedIn page that isn’t a profile", "LinkedIn pages that aren’t profiles"));
    if (report.salesNavigator > 0)
        reasons.append(countOf(report.salesNavigator, "Sales Navigator link", "Sales Navigator links"));
    if (report.withoutTexts > 0)
        reasons.append(QStringLiteral("%1 without a name or message").arg(report.withoutTexts));
    if (!report.unreadableRows.isEmpty())
        reasons.append(unreadableRowsText(report));
    if (!report.unclosedQuoteRows.isEmpty())
        reasons.append(namedRowsText(report.unclosedQuoteRows, QStringLiteral("with a quote that never closes")));
    return reasons;
}

QString addedText(const CsvImportReport &report)
{
    // This also holds when countResearched() has taken back everyone who was added.
    if (report.added == 0)
        return QStringLiteral("No one new was added");
    const QString people = countOf(report.added, "person", "people");
    return report.destination == CsvImportReport::Destination::Research ? QStringLiteral("Added %1 to research").arg(people)
                                                                          : QStringLiteral("Added %1 to your shortlist with your messages").arg(people);
}

} // namespace

QString CsvImportReport::readingSentence(const QUrl &file)
{
    return QStringLiteral("Reading “%1”…").arg(file.fileName());
}

qsizetype CsvImportReport::skippedRows() const
{
    // Rows are summed here, not people: those already there, researched, on the shortlist or
    // failed stay out. A new reason for skipping needs a term here and a branch in skipReasons().
    return withoutProfileLink + notAProfile + salesNavigator + withoutTexts + unreadableRows.size() + unclosedQuoteRows.size();
}

void CsvImportReport::countRefusal(LinkedInProfileLink::Refusal refusal)
{
    // A refusal without a case would be counted nowhere, and its row would be missing from the
    // skipped total.
    switch (refusal) {
    case LinkedInProfileLink::Refusal::NotALinkedInLink:
        ++withoutProfileLink;
        return;
    case LinkedInProfileLink::Refusal::NotAProfile:
        ++notAProfile;
        return;
    case LinkedInProfileLink::Refusal::SalesNavigator:
        ++salesNavigator;
        return;
    }
}

void CsvImportReport::countResearched(qsizetype researched)
{
    // People move from one count to the other, so their sum stays the same. The clamp keeps added
    // from going below zero: with 5 added and 7 researched, 5 move and added ends at 0.
    const qsizetype counted = std::clamp<qsizetype>(researched, 0, added);
    added -= counted;
    alreadyResearched += counted;
}

QString CsvImportReport::sentence() const
{
    QString line = addedText(*this);
    const qsizetype skipped = skippedRows();
    // When being researched already is the whole outcome, one plain statement replaces the list: 4
    // added and then 4 researched gives “No one new was added: all 4 people in the file were
    // researched already.” Any other count above zero leads to the list below.
    if (added == 0 && alreadyThere == 0 && onShortlist == 0 && skipped == 0 && failed == 0 && alreadyResearched > 0) {
        line += alreadyResearched == 1 ? QStringLiteral(": the one person in the file was researched already")
                                       : QStringLiteral(": all %1 people in the file were researched already").arg(alreadyResearched);
    } else {
        if (alreadyThere > 0)
            line += QStringLiteral("; %1 already there").arg(countOf(alreadyThere, "was", "were"));
        if (alreadyResearched > 0)
            line += QStringLiteral("; %1 researched already").arg(countOf(alreadyResearched, "was", "were"));
        if (onShortlist > 0)
            line += QStringLiteral("; %1 already on your shortlist").arg(countOf(onShortlist, "was", "were"));
    }
    // The full stop ends the first sentence, so each addition below brings its own leading space.
    line += QLatin1Char('.');
    if (failed > 0)
        line += QStringLiteral(" %1 couldn’t be stored: import the file again to add them.").arg(countOf(failed, "person", "people"));
    // For example “Skipped 3 rows: 2 Sales Navigator links, 1 without a name or message.” The
    // empty-file sentence needs every count to be zero.
    if (skipped > 0)
        line += QStringLiteral(" Skipped %1: %2.").arg(countOf(skipped, "row", "rows"), skipReasons(*this).join(QStringLiteral(", ")));
    else if (added == 0 && alreadyThere == 0 && alreadyResearched == 0 && onShortlist == 0 && failed == 0)
        line += QStringLiteral(" The file has no rows below its header.");
    if (salesNavigator > 0)
        line += QLatin1Char(' ') + LinkedInProfileLink::salesNavigatorSentence;
    if (!unreadableRows.isEmpty())
        line += QLatin1Char(' ') + CsvFileText::mendStrayBytesAdvice;
    return line;
}
