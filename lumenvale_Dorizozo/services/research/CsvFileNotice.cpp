#include "services/research/CsvFileNotice.h"

#include "models/CountText.h"

#include <QStringList>

#include <algorithm>

namespace {

// Rows named at most; the others are counted.
constexpr qsizetype namedRowsInNotice = 3;

QString rowsText(const QList<qsizetype> &rows)
{
    QStringList numbers;
    for (qsizetype at = 0; at < rows.size() && at < namedRowsInNotice; ++at)
        numbers.append(QString::number(rows[at]));
    if (rows.size() > namedRowsInNotice)
        numbers.append(QStringLiteral("…"));
    return (rows.size() == 1 ? QStringLiteral("row ") : QStringLiteral("rows ")) + numbers.join(QStringLiteral(", "));
}

// The cell around its first unreadable letter, cut to a few words so that a long message
// does not fill the notice.
QString excerpt(const QString &cell)
{
    constexpr qsizetype shown = 40;
    constexpr qsizetype before = 15;
    if (cell.size() <= shown)
        return cell;
    const qsizetype start = std::clamp<qsizetype>(cell.indexOf(QChar(QChar::ReplacementCharacter)) - before, 0, cell.size() - shown);
    return (start > 0 ? QStringLiteral("…") : QString()) + cell.mid(start, shown) + (start + shown < cell.size() ? QStringLiteral("…") : QString());
}

// "2 rows hold letters that can’t be read, shown as “�”: row 4 “Bj�rn Ek”, row 9 “Zo� Lind”. ..."
QString strayBytesText(const QList<CsvLinkFile::UnreadableRow> &rows)
{
    if (rows.isEmpty())
        return {};
    QStringList named;
    for (qsizetype at = 0; at < rows.size() && at < namedRowsInNotice; ++at)
        named.append(QStringLiteral("row %1 “%2”").arg(rows[at].row).arg(excerpt(rows[at].cell)));
    if (rows.size() > namedRowsInNotice)
        named.append(CountText::of(rows.size() - namedRowsInNotice, QStringLiteral("other"), QStringLiteral("others")));
    const QString holding = CountText::of(rows.size(), QStringLiteral("row holds letters that can’t be read"), QStringLiteral("rows hold letters that can’t be read"));
    return QStringLiteral("%1, shown as “\uFFFD”: %2. Every other row is imported as written; a row is left out when a column you "
                          "choose holds “\uFFFD”.")
        .arg(holding, named.join(QStringLiteral(", ")));
}

// "1 apostrophe (row 3) isn’t saved as UTF-8; it is read as the apostrophe it stands for." or,
// for several, each kind of punctuation with its rows.
QString punctuationText(const QList<CsvFileText::ReadPunctuation> &read)
{
    if (read.isEmpty())
        return {};
    if (read.size() == 1) {
        return QStringLiteral("1 %1 (row %2) isn’t saved as UTF-8; it is read as the %1 it stands for.").arg(read.first().name).arg(read.first().row);
    }
    QList<const CsvFileText::ReadPunctuation *> kinds;
    QList<QList<qsizetype>> rowsOfKind;
    for (const CsvFileText::ReadPunctuation &punctuation : read) {
        const auto kind = std::find_if(kinds.cbegin(), kinds.cend(), [&](const auto *seen) { return seen->name == punctuation.name; });
        const qsizetype at = kind - kinds.cbegin();
        if (kind == kinds.cend()) {
            kinds.append(&punctuation);
            rowsOfKind.append(QList<qsizetype>());
        }
        rowsOfKind[at].append(punctuation.row);
    }
    QStringList counted;
    for (qsizetype at = 0; at < kinds.size(); ++at)
        counted.append(QStringLiteral("%1 (%2)").arg(CountText::of(rowsOfKind[at].size(), kinds[at]->name, kinds[at]->names), rowsText(rowsOfKind[at])));
    return QStringLiteral("%1 punctuation marks aren’t saved as UTF-8; each is read as the mark it stands for: %2.")
        .arg(read.size())
        .arg(counted.join(QStringLiteral(", ")));
}

} // namespace

CsvFileNotice CsvFileNotice::of(const CsvLinkFile::Contents &contents)
{
    if (contents.reading == CsvFileText::Reading::CodePage)
        return {true, {}};
    QStringList sentences;
    for (const QString &sentence : {strayBytesText(contents.unreadableRows), punctuationText(contents.punctuation)}) {
        if (!sentence.isEmpty())
            sentences.append(sentence);
    }
    // A blank line between them: each says something of its own about the file.
    return {false, sentences.join(QStringLiteral("\n\n"))};
}
