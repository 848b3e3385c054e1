#include "services/research/CsvImportReport.h"

#include "services/research/LinkedInProfileLink.h"

#include <QStringList>

#include <algorithm>

namespace {

// Rows named in the sentence at most; a longer list ends in "…".
constexpr qsizetype namedUnclosedRows = 3;

QString countOf(qsizetype count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

QString unclosedRowsText(const QList<qsizetype> &rows)
{
    QStringList named;
    for (qsizetype at = 0; at < rows.size() && at < namedUnclosedRows; ++at)
        named.append(QString::number(rows[at]));
    const QString more = rows.size() > namedUnclosedRows ? QStringLiteral(", …") : QString();
    return QStringLiteral("%1 with a quote that never closes (%2 %3%4)")
        .arg(rows.size())
        .arg(rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"), named.join(QStringLiteral(", ")), more);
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
    if (report.unsureCharacters > 0)
        reasons.append(QStringLiteral("%1 whose link has letters that may be misread").arg(report.unsureCharacters));
    if (!report.unclosedQuoteRows.isEmpty())
        reasons.append(unclosedRowsText(report.unclosedQuoteRows));
    return reasons;
}

} // namespace

QString CsvImportReport::readingSentence(const QUrl &file)
{
    return QStringLiteral("Reading “%1”…").arg(file.fileName());
}

qsizetype CsvImportReport::skippedRows() const
{
    return withoutProfileLink + notAProfile + salesNavigator + unsureCharacters + unclosedQuoteRows.size();
}

void CsvImportReport::countResearched(qsizetype researched)
{
    const qsizetype counted = std::clamp<qsizetype>(researched, 0, added);
    added -= counted;
    alreadyResearched += counted;
}

QString CsvImportReport::sentence() const
{
    QString line = added > 0 ? QStringLiteral("Added %1 to research").arg(countOf(added, "person", "people")) : QStringLiteral("No one new was added");
    const qsizetype skipped = skippedRows();
    if (added == 0 && alreadyThere == 0 && skipped == 0 && alreadyResearched > 0) {
        line += alreadyResearched == 1 ? QStringLiteral(": the one person in the file was researched already")
                                       : QStringLiteral(": all %1 people in the file were researched already").arg(alreadyResearched);
    } else {
        if (alreadyThere > 0)
            line += QStringLiteral("; %1 already there").arg(countOf(alreadyThere, "was", "were"));
        if (alreadyResearched > 0)
            line += QStringLiteral("; %1 researched already").arg(countOf(alreadyResearched, "was", "were"));
    }
    line += QLatin1Char('.');
    if (skipped > 0)
        line += QStringLiteral(" Skipped %1: %2.").arg(countOf(skipped, "row", "rows"), skipReasons(*this).join(QStringLiteral(", ")));
    else if (added == 0 && alreadyThere == 0 && alreadyResearched == 0)
        line += QStringLiteral(" The file has no rows below its header.");
    if (salesNavigator > 0)
        line += QLatin1Char(' ') + LinkedInProfileLink::salesNavigatorSentence;
    if (unsureCharacters > 0)
        line += QStringLiteral(" Save the file as “CSV UTF-8” from your spreadsheet program and import it again.");
    return line;
}
