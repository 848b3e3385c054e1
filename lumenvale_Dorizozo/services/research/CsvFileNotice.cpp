/*
 * Words what the column chooser says about a file's bytes. One part is fixed when the file is
 * opened: the note, joined from a sentence on unreadable letters and one on punctuation, either of
 * which may be empty. The other, codePageText, is worded anew for the page chosen, using the
 * reading kept in the notice. Both name a few lines at most and adapt their grammar to the count.
 */
#include "services/research/CsvFileNotice.h"

#include "models/CountText.h"
#include "services/research/CsvLineNames.h"
#include "services/research/CsvCodePage.h"

#include <QStringList>

#include <algorithm>

namespace {

// Rows named at most; the others are counted.
constexpr qsizetype namedRowsInNotice = 3;

// The cell around its first unreadable letter, cut to a few words so that a long message
// does not fill the notice.
QString excerpt(const QString &cell)
{
    constexpr qsizetype shown = 40;
    constexpr qsizetype before = 15;
    if (cell.size() <= shown)
        return cell;
    // The window starts 15 characters before the letter and is held inside the cell. In a cell of
    // 100, a letter at 50 gives start 35 and an ellipsis on both sides; one at 5 gives start 0,
    // and one at 95 gives 60 instead of 80. The early return keeps the upper bound above zero, as
    // std::clamp needs.
    const qsizetype start = std::clamp<qsizetype>(cell.indexOf(QChar(QChar::ReplacementCharacter)) - before, 0, cell.size() - shown);
    return (start > 0 ? QStringLiteral("…") : QString()) + cell.mid(start, shown) + (start + shown < cell.size() ? QStringLiteral("…") : QString());
}

// "2 rows hold letters that can’t be read, shown as “�”: line 4 “Bj�rn Ek”, line 9 “Zo� Lind”. ..."
QString strayBytesText(const QList<CsvLinkFile::UnreadableRow> &rows)
{
    if (rows.isEmpty())
        return {};
    QStringList named;
    for (qsizetype at = 0; at < rows.size() && at < namedRowsInNotice; ++at)
        named.append(QStringLiteral("%1 “%2”").arg(CsvLineNames::one(rows[at].row), excerpt(rows[at].cell)));
    // Five rows give three named ones and a count of 2 for the rest.
    if (rows.size() > namedRowsInNotice)
        named.append(CountText::of(rows.size() - namedRowsInNotice, QStringLiteral("other"), QStringLiteral("others")));
    const QString holding = CountText::of(rows.size(), QStringLiteral("row holds letters that can’t be read"), QStringLiteral("rows hold letters that can’t be read"));
    // Both texts go into one arg() call, which fills the places in a single pass. A “%2” inside a
    // cell is therefore left as it is.
    return QStringLiteral("%1, shown as “\uFFFD”: %2. Every other row is imported as written; a row is left out when a column you "
                          "choose holds “\uFFFD”.")
        .arg(holding, named.join(QStringLiteral(", ")));
}

// "1 apostrophe (line 3) isn’t saved as UTF-8; it is read as the apostrophe it stands for." or,
// for several, each kind of punctuation with its lines.
QString punctuationText(const QList<CsvFileText::ReadPunctuation> &read)
{
    if (read.isEmpty())
        return {};
    if (read.size() == 1) {
        return QStringLiteral("1 %1 (%2) isn’t saved as UTF-8; it is read as the %1 it stands for.").arg(read.first().name, CsvLineNames::one(read.first().row));
    }
    // The pointers lead into read, which outlives them and doesn't change here. Each kind shares
    // its position with its rows in rowsOfKind.
    QList<const CsvFileText::ReadPunctuation *> kinds;
    QList<QList<qsizetype>> rowsOfKind;
    for (const CsvFileText::ReadPunctuation &punctuation : read) {
        // Grouped by name and not by mark, so opening and closing quotation marks are counted
        // together.
        const auto kind = std::find_if(kinds.cbegin(), kinds.cend(), [&](const auto *seen) { return seen->name == punctuation.name; });
        // For a new kind this equals kinds.size(), the position it gets when appended. It is
        // worked out first because appending can invalidate the iterator.
        const qsizetype at = kind - kinds.cbegin();
        if (kind == kinds.cend()) {
            kinds.append(&punctuation);
            rowsOfKind.append(QList<qsizetype>());
        }
        rowsOfKind[at].append(punctuation.row);
    }
    QStringList counted;
    for (qsizetype at = 0; at < kinds.size(); ++at)
        counted.append(QStringLiteral("%1 (%2)").arg(CountText::of(rowsOfKind[at].size(), kinds[at]->name, kinds[at]->names), CsvLineNames::listed(rowsOfKind[at], namedRowsInNotice)));
    return QStringLiteral("%1 punctuation marks aren’t saved as UTF-8; each is read as the mark it stands for: %2.")
        .arg(read.size())
        .arg(counted.join(QStringLiteral(", ")));
}

} // namespace

CsvFileNotice CsvFileNotice::of(const CsvLinkFile::Contents &contents)
{
    QStringList sentences;
    for (const QString &sentence : {strayBytesText(contents.unreadableRows), punctuationText(contents.punctuation)}) {
        if (!sentence.isEmpty())
            sentences.append(sentence);
    }
    // A blank line between them: each says something of its own about the file.
    return {contents.codePage, contents.head, sentences.join(QStringLiteral("\n\n"))};
}

QString CsvFileNotice::codePageText(const QString &chosen) const
{
    if (!codePage)
        return {};
    const CsvCodePage *page = CsvCodePage::named(chosen);
    // A name with no available page is shown as it stands.
    const QString name = page ? page->label : chosen;
    // Only the guessed page itself is called a guess. If Windows-1250 was guessed and another page
    // is picked, the text says “as you chose”.
    const bool guess = chosen == codePage->codePage && codePage->guessed;
    // No other line holds UTF-8 letters, so the text can speak of the whole file without naming
    // lines.
    if (!codePage->othersInUtf8) {
        return QStringLiteral("This file isn’t saved as UTF-8. It is read as %1, %2: check the names below, and choose the code page it "
                              "was saved in if they look wrong.")
            .arg(name, guess ? QStringLiteral("a guess from its letters") : QStringLiteral("as you chose"));
    }
    QString rows = CsvLineNames::listed(codePage->rows, namedRowsInNotice);
    // The list of lines opens the sentence, so its first letter is made a capital.
    rows[0] = rows[0].toUpper();
    return QStringLiteral("%1 %2 saved as UTF-8 and %3 read as %4, %5; the other lines are read as UTF-8. Check the names below, and "
                          "choose the code page %6 saved in if they look wrong.")
        .arg(rows, codePage->rows.size() == 1 ? QStringLiteral("isn’t") : QStringLiteral("aren’t"),
             codePage->rows.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"), name,
             guess ? (codePage->rows.size() == 1 ? QStringLiteral("a guess from its letters") : QStringLiteral("a guess from their letters")) : QStringLiteral("as you chose"),
             codePage->rows.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"));
}
