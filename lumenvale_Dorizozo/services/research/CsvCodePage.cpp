/*
 * Reads bytes in an 8-bit code page and guesses which one they were written in. The guess decodes
 * the same bytes once per candidate, scores the words that come out against the languages of that
 * candidate, and keeps the highest score. The candidates table drives both the guess and the list
 * of available pages, and its order decides ties. Candidates the converters can't read are left
 * out of both.
 */
#include "services/research/CsvCodePage.h"

#include <QStringDecoder>

#include <algorithm>
#include <initializer_list>

namespace {

// The letters beyond ASCII that one language writes, lower case.
constexpr const char16_t *french = u"àâæçéèêëîïôœùûüÿ";
constexpr const char16_t *german = u"äöüß";
constexpr const char16_t *spanish = u"áéíñóúü";
constexpr const char16_t *portuguese = u"àáâãçéêíóôõú";
constexpr const char16_t *italian = u"àèéìíòóùú";
constexpr const char16_t *dutch = u"áéèëíïóöúü";
constexpr const char16_t *catalan = u"àçèéíïòóúü";
constexpr const char16_t *danish = u"æøåé";
constexpr const char16_t *swedish = u"åäöé";
constexpr const char16_t *czech = u"áčďéěíňóřšťúůýž";
constexpr const char16_t *slovak = u"áäčďéíĺľňóôŕšťúýž";
constexpr const char16_t *polish = u"ąćęłńóśźż";
constexpr const char16_t *hungarian = u"áéíóöőúüű";
constexpr const char16_t *croatian = u"čćđšž";
constexpr const char16_t *romanian = u"ăâîșțşţ";
constexpr const char16_t *turkish = u"çğıöşüâîû";
constexpr const char16_t *lithuanian = u"ąčęėįšųūž";
constexpr const char16_t *latvian = u"āčēģīķļņšūž";
constexpr const char16_t *estonian = u"äõöüšž";
constexpr const char16_t *maltese = u"àċèġħìòùż";
constexpr const char16_t *esperanto = u"ĉĝĥĵŝŭ";
constexpr const char16_t *welsh = u"âêîôûŵŷẁẃẅỳáéíóú";
constexpr const char16_t *vietnamese = u"àáâãèéêìíòóôõùúýăđĩũơưạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ";

// Copying an initializer_list copies a view and not its elements. These lists live as long as the
// program, so the candidates below can share them.
const std::initializer_list<const char16_t *> western = {french, german, spanish, portuguese, italian, dutch, catalan, danish, swedish};
const std::initializer_list<const char16_t *> central = {czech, slovak, polish, hungarian, croatian, romanian, german};
const std::initializer_list<const char16_t *> turkishAndWestern = {turkish, french, german, spanish, portuguese, italian, dutch, catalan, danish, swedish};
const std::initializer_list<const char16_t *> baltic = {lithuanian, latvian, estonian, polish, german, swedish, danish};

// A code page and the languages written in it: by their letters, or every word in one script.
struct Candidate
{
    // Passed to QStringDecoder and compared by named(), so it is both the converter's name and the
    // key.
    const char *name;
    const char *label;
    std::initializer_list<const char16_t *> languages;
    // Script_Unknown means that the letter lists decide; any other value makes ofOneLanguage
    // ignore them.
    QChar::Script script = QChar::Script_Unknown;
};

// The order matters, as an earlier row wins a tie. Byte E9 is “é” in both Windows-1252 and ISO
// 8859-1, so “Zoé” scores 1 in each and the Windows page, listed first, is kept.
const Candidate candidates[] = {
    {"windows-1252", "Windows-1252 (Western European)", western},
    {"windows-1250", "Windows-1250 (Central European)", central},
    {"windows-1251", "Windows-1251 (Cyrillic)", {}, QChar::Script_Cyrillic},
    {"windows-1253", "Windows-1253 (Greek)", {}, QChar::Script_Greek},
    {"windows-1254", "Windows-1254 (Turkish)", turkishAndWestern},
    {"windows-1255", "Windows-1255 (Hebrew)", {}, QChar::Script_Hebrew},
    {"windows-1256", "Windows-1256 (Arabic)", {}, QChar::Script_Arabic},
    {"windows-1257", "Windows-1257 (Baltic)", baltic},
    {"windows-1258", "Windows-1258 (Vietnamese)", {vietnamese}},
    {"ISO-8859-1", "ISO 8859-1 (Western European)", western},
    {"ISO-8859-15", "ISO 8859-15 (Western European with €)", western},
    {"ISO-8859-2", "ISO 8859-2 (Central European)", central},
    {"ISO-8859-3", "ISO 8859-3 (South European)", {maltese, esperanto}},
    {"ISO-8859-4", "ISO 8859-4 (Baltic)", baltic},
    {"ISO-8859-5", "ISO 8859-5 (Cyrillic)", {}, QChar::Script_Cyrillic},
    {"ISO-8859-6", "ISO 8859-6 (Arabic)", {}, QChar::Script_Arabic},
    {"ISO-8859-7", "ISO 8859-7 (Greek)", {}, QChar::Script_Greek},
    {"ISO-8859-8", "ISO 8859-8 (Hebrew)", {}, QChar::Script_Hebrew},
    {"ISO-8859-9", "ISO 8859-9 (Turkish)", turkishAndWestern},
    {"ISO-8859-10", "ISO 8859-10 (Nordic)", {danish, swedish, estonian, lithuanian, latvian}},
    {"ISO-8859-13", "ISO 8859-13 (Baltic)", baltic},
    {"ISO-8859-14", "ISO 8859-14 (Celtic)", {welsh, french, german, spanish}},
    {"ISO-8859-16", "ISO 8859-16 (South-Eastern European)", {romanian, polish, hungarian, croatian, german, french, italian}},
};

// Marks text holds beyond ASCII that are no letters.
bool isCommonMark(QChar character)
{
    static const QString marks = QStringLiteral("’‘“”„‚–—…•«»‹›€£¥°§©®™¡¿·×\u00A0");
    return marks.contains(character);
}

bool ofOneLanguage(const QString &word, const Candidate &candidate)
{
    if (candidate.script != QChar::Script_Unknown) {
        // Combining marks have a script of their own, so they are let through. A Latin letter is
        // not: “Zoй” fails as Cyrillic.
        return std::all_of(word.cbegin(), word.cend(), [&](QChar letter) { return letter.script() == candidate.script || letter.isMark(); });
    }
    const QString lower = word.toLower();
    return std::any_of(candidate.languages.begin(), candidate.languages.end(), [&](const char16_t *letters) {
        const QString own = QString::fromUtf16(letters);
        // The whole word has to fit a single language. A word with both “ß” and “ø” fails in the
        // western list, since German lacks the one and Danish the other. ASCII letters fit them
        // all.
        return std::all_of(lower.cbegin(), lower.cend(), [&](QChar letter) { return letter.unicode() < 0x80 || own.contains(letter); });
    });
}

// A capital after a small letter inside a word: a letter read in the wrong code page.
bool hasCapitalInside(const QString &word)
{
    // Starts at the second letter, as each is compared with the one before. “JosÉ” is caught,
    // while “JOSÉ” and “José” are not.
    for (qsizetype at = 1; at < word.size(); ++at) {
        if (word[at].isUpper() && word[at - 1].isLower())
            return true;
    }
    return false;
}

bool isAscii(const QString &word)
{
    return std::all_of(word.cbegin(), word.cend(), [](QChar letter) { return letter.unicode() < 0x80; });
}

// One point for each word beyond ASCII its languages write, one off for each they do not, and
// more off for each character no text holds.
int scoreOf(const QString &text, const Candidate &candidate)
{
    int score = 0;
    QString word;
    const auto endWord = [&] {
        // An ASCII word reads the same in every candidate and says nothing about which is right,
        // so it scores nothing.
        if (!word.isEmpty() && !isAscii(word))
            score += ofOneLanguage(word, candidate) && !hasCapitalInside(word) ? 1 : -1;
        word.clear();
    };
    for (const QChar character : text) {
        // A combining mark continues a word but can't begin one; without a letter before it, it is
        // scored below as a character outside words.
        if (character.isLetter() || (character.isMark() && !word.isEmpty())) {
            word.append(character);
            continue;
        }
        endWord();
        if (character.unicode() < 0x80 || isCommonMark(character))
            continue;
        const QChar::Category category = character.category();
        const bool noText = character == QChar::ReplacementCharacter || category == QChar::Other_Control || category == QChar::Other_NotAssigned;
        score -= noText ? 3 : 1;
    }
    // Text that ends in a letter has had nothing to close its last word.
    endWord();
    return score;
}

} // namespace

const QList<CsvCodePage> &CsvCodePage::available()
{
    // Built on the first call and never changed afterwards, so the pointers named() returns into
    // it stay valid.
    static const QList<CsvCodePage> pages = [] {
        QList<CsvCodePage> found;
        for (const Candidate &candidate : candidates) {
            if (QStringDecoder(candidate.name).isValid())
                found.append({QString::fromLatin1(candidate.name), QString::fromLatin1(candidate.label)});
        }
        return found;
    }();
    return pages;
}

// The name has to match exactly, case included. Null means an unknown or unavailable page, which
// CsvFileText takes as no choice made and answers with a guess.
const CsvCodePage *CsvCodePage::named(const QString &name)
{
    const QList<CsvCodePage> &pages = available();
    const auto page = std::find_if(pages.cbegin(), pages.cend(), [&](const CsvCodePage &candidate) { return candidate.name == name; });
    return page == pages.cend() ? nullptr : &*page;
}

QString CsvCodePage::guess(QByteArrayView bytes)
{
    QString best;
    int bestScore = 0;
    for (const Candidate &candidate : candidates) {
        const QString name = QString::fromLatin1(candidate.name);
        if (!named(name))
            continue;
        // Windows-1258 writes Vietnamese tones as separate combining marks. Composing them turns
        // “ê” and an acute into “ế”, the form the letter list holds.
        const int score = scoreOf(decode(bytes, name).normalized(QString::NormalizationForm_C), candidate);
        // The first available page is taken whatever its score, so a negative one still gives an
        // answer: after -4, a later -1 wins. Equal scores keep the earlier page, and empty input
        // therefore gives the first.
        if (best.isEmpty() || score > bestScore) {
            best = name;
            bestScore = score;
        }
    }
    return best;
}

QString CsvCodePage::decode(QByteArrayView bytes, const QString &codePage)
{
    QStringDecoder decoder(codePage.toLatin1().constData());
    QString text = decoder(bytes);
    // The converters hand a byte their code page leaves unassigned over as a C1 control.
    for (QChar &character : text) {
        // U+FFFD is what CsvFileText::hasUnreadableLetters looks for, and it costs a guess three
        // points in scoreOf.
        if (character.unicode() >= 0x80 && character.unicode() <= 0x9F)
            character = QChar::ReplacementCharacter;
    }
    return text;
}
