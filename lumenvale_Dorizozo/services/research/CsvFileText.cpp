#include "services/research/CsvFileText.h"

#include "services/research/CsvCodePage.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

// Tools that write whole blocks pad a file's end with NUL bytes; longer runs are no padding.
constexpr qsizetype longestNulPadding = 4096;

std::optional<QStringConverter::Encoding> byteOrderMarkEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringConverter::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// An Excel workbook (the zip of .xlsx and other office formats, or the older .xls) renamed to .csv.
bool isWorkbook(const QByteArray &bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// Text holds no control characters but tabs and line breaks.
bool holdsOnlyText(QByteArrayView bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return code < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    });
}

// The bytes without NUL padding at their end: a short run after what is otherwise text.
QByteArray withoutNulPadding(const QByteArray &bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    if (end == bytes.size() || bytes.size() - end > longestNulPadding || !holdsOnlyText(QByteArrayView(bytes).first(end)))
        return bytes;
    return bytes.left(end);
}

// Text in UTF-16 has a NUL beside nearly every letter of a Latin script, all on one side.
bool looksLikeUtf16(const QByteArray &bytes)
{
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\0')
            ++(at % 2 == 0 ? evenNuls : oddNuls);
    }
    const qsizetype pairs = bytes.size() / 2;
    const qsizetype more = std::max(evenNuls, oddNuls);
    const qsizetype fewer = std::min(evenNuls, oddNuls);
    return pairs > 0 && more * 2 >= pairs && fewer * 10 <= more;
}

int utf8SequenceLength(const unsigned char *at, qsizetype left)
{
    const unsigned char lead = at[0];
    const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || length > left)
        return 0;
    for (int next = 1; next < length; ++next) {
        if ((at[next] & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    const unsigned char second = at[1];
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// The punctuation a lone byte stands for in every Windows code page, and its name for people.
struct CodePagePunctuation
{
    unsigned char byte;
    char16_t mark;
    const char *name;
    const char *names;
};

constexpr CodePagePunctuation codePagePunctuation[] = {
    {0x85, u'\u2026', "ellipsis", "ellipses"},
    {0x91, u'\u2018', "quotation mark", "quotation marks"},
    {0x92, u'\u2019', "apostrophe", "apostrophes"},
    {0x93, u'\u201C', "quotation mark", "quotation marks"},
    {0x94, u'\u201D', "quotation mark", "quotation marks"},
    {0x95, u'\u2022', "bullet", "bullets"},
    {0x96, u'\u2013', "dash", "dashes"},
    {0x97, u'\u2014', "dash", "dashes"},
    {0xA0, u'\u00A0', "no-break space", "no-break spaces"},
};

const CodePagePunctuation *punctuationOf(unsigned char byte)
{
    for (const CodePagePunctuation &punctuation : codePagePunctuation) {
        if (punctuation.byte == byte)
            return &punctuation;
    }
    return nullptr;
}

// A byte that every Windows code page reads as the same punctuation, standing alone between
// well-formed UTF-8.
const CodePagePunctuation *lonePunctuationAt(const unsigned char *data, qsizetype at, qsizetype size)
{
    const CodePagePunctuation *punctuation = punctuationOf(data[at]);
    if (punctuation && at + 1 < size && data[at + 1] >= 0x80 && utf8SequenceLength(data + at + 1, size - at - 1) == 0)
        return nullptr;
    return punctuation;
}

// The UTF-8 reading of bytes that hold no NUL, built a stretch of well-formed UTF-8 at a time.
// A place of one byte that every Windows code page reads as the same punctuation is read as that;
// the reading stops at any other byte that belongs to no sequence: the file is read line by line
// then (CodePageLines). Lines are counted as CsvReader counts rows.
class Utf8Reading
{
public:
    explicit Utf8Reading(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_data(reinterpret_cast<const unsigned char *>(bytes.constData()))
    {
        qsizetype stretch = 0;
        for (qsizetype at = 0; at < m_bytes.size();) {
            if (m_data[at] < 0x80) {
                countLine(at);
                ++at;
                continue;
            }
            if (const int length = utf8SequenceLength(m_data + at, m_bytes.size() - at); length > 0) {
                at += length;
                continue;
            }
            const CodePagePunctuation *punctuation = lonePunctuationAt(m_data, at, m_bytes.size());
            if (!punctuation) {
                m_complete = false;
                return;
            }
            if (m_text.isEmpty())
                m_text.reserve(m_bytes.size());
            m_text.append(QString::fromUtf8(m_bytes.constData() + stretch, at - stretch));
            m_text.append(QChar(punctuation->mark));
            m_punctuation.append({m_line, QChar(punctuation->mark), QString::fromUtf8(punctuation->name), QString::fromUtf8(punctuation->names)});
            stretch = ++at;
        }
        // A file all UTF-8 is decoded in one piece, never copied.
        if (stretch == 0)
            m_text = QString::fromUtf8(m_bytes);
        else
            m_text.append(QString::fromUtf8(m_bytes.constData() + stretch, m_bytes.size() - stretch));
    }

    // Every byte was UTF-8 or lone punctuation.
    bool complete() const { return m_complete; }
    QString takeText() { return std::move(m_text); }
    QList<CsvFileText::ReadPunctuation> takePunctuation() { return std::move(m_punctuation); }

private:
    void countLine(qsizetype at)
    {
        if (m_data[at] == '\n' ? at == 0 || m_data[at - 1] != '\r' : m_data[at] == '\r')
            ++m_line;
    }

    const QByteArray &m_bytes;
    const unsigned char *m_data;
    QString m_text;
    qsizetype m_line = 1;
    bool m_complete = true;
    QList<CsvFileText::ReadPunctuation> m_punctuation;
};

// Calls each with the stretches of bytes of lines that are no UTF-8, in order: a stretch of
// well-formed UTF-8 sequences of two bytes or more (utf8 true), or one of the bytes between them.
// Such a sequence is very unlikely in text of a code page: it is a UTF-8 letter in a mixed line.
template <typename Each>
void forEachStretch(QByteArrayView bytes, Each each)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype start = 0;
    bool utf8 = false;
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = utf8SequenceLength(data + at, bytes.size() - at);
        if ((length > 0) != utf8 && at > start) {
            each(bytes.sliced(start, at - start), utf8);
            start = at;
        }
        utf8 = length > 0;
        at += std::max(length, 1);
    }
    if (start < bytes.size())
        each(bytes.sliced(start), utf8);
}

// The lines of bytes, each with its line break, in runs of lines that are UTF-8 (lone
// punctuation bytes aside) and of lines that are not. Lines end as CsvReader ends rows: at CR LF, a lone CR or LF.
class CodePageLines
{
public:
    struct Run
    {
        QByteArrayView bytes;
        bool utf8 = true;
    };

    explicit CodePageLines(const QByteArray &bytes)
    {
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        qsizetype line = 1;
        for (qsizetype start = 0; start < bytes.size(); ++line) {
            qsizetype end = start;
            bool utf8 = true;
            bool beyondAscii = false;
            while (end < bytes.size() && data[end] != '\n' && data[end] != '\r') {
                if (data[end] < 0x80) {
                    ++end;
                    continue;
                }
                beyondAscii = true;
                const int length = utf8SequenceLength(data + end, bytes.size() - end);
                utf8 = utf8 && (length > 0 || lonePunctuationAt(data, end, bytes.size()));
                end += std::max(length, 1);
            }
            end += end + 1 < bytes.size() && data[end] == '\r' && data[end + 1] == '\n' ? 2 : end < bytes.size() ? 1 : 0;
            if (!utf8)
                m_rows.append(line);
            m_othersInUtf8 = m_othersInUtf8 || (utf8 && beyondAscii);
            const QByteArrayView bytesOfLine(bytes.constData() + start, end - start);
            if (!m_runs.isEmpty() && m_runs.last().utf8 == utf8)
                m_runs.last().bytes = QByteArrayView(m_runs.last().bytes.data(), m_runs.last().bytes.size() + bytesOfLine.size());
            else
                m_runs.append({bytesOfLine, utf8});
            start = end;
        }
    }

    const QList<Run> &runs() const { return m_runs; }
    QList<qsizetype> takeRows() { return std::move(m_rows); }
    bool othersInUtf8() const { return m_othersInUtf8; }

    // The bytes in the code page of the lines that are no UTF-8, up to a limit, for the guess.
    QByteArray codePageBytes(qsizetype limit) const
    {
        QByteArray bytes;
        for (const Run &run : m_runs) {
            if (run.utf8)
                continue;
            forEachStretch(run.bytes, [&](QByteArrayView stretch, bool utf8) {
                if (!utf8 && bytes.size() < limit)
                    bytes.append(stretch.first(std::min(stretch.size(), limit - bytes.size())));
            });
        }
        return bytes;
    }

private:
    QList<Run> m_runs;
    QList<qsizetype> m_rows;
    bool m_othersInUtf8 = false;
};

// The most bytes of the lines in a code page the guess reads: enough words to tell languages apart.
constexpr qsizetype codePageBytesGuessed = 256 * 1024;

CsvFileText codePageText(const QByteArray &bytes, const QString &chosen)
{
    CodePageLines lines(bytes);
    const bool choice = CsvCodePage::named(chosen) != nullptr;
    const QString codePage = choice ? chosen : CsvCodePage::guess(lines.codePageBytes(codePageBytesGuessed));
    QString text;
    text.reserve(bytes.size());
    for (const CodePageLines::Run &run : lines.runs()) {
        if (run.utf8) {
            text.append(Utf8Reading(QByteArray::fromRawData(run.bytes.data(), run.bytes.size())).takeText());
            continue;
        }
        forEachStretch(run.bytes, [&](QByteArrayView stretch, bool utf8) {
            text.append(utf8 ? QString::fromUtf8(stretch) : CsvCodePage::decode(stretch, codePage));
        });
    }
    return {std::move(text), {}, CsvFileText::CodePageReading{codePage, !choice, lines.takeRows(), lines.othersInUtf8()}, {}};
}

CsvFileText utf8Text(const QByteArray &bytes, const QString &codePage)
{
    Utf8Reading reading(bytes);
    if (!reading.complete())
        return codePageText(bytes, codePage);
    return {reading.takeText(), {}, std::nullopt, reading.takePunctuation()};
}

} // namespace

CsvFileText CsvFileText::decode(const QByteArray &raw, const QString &fileName, const QString &codePage)
{
    if (const std::optional<QStringConverter::Encoding> marked = byteOrderMarkEncoding(raw)) {
        if (*marked == QStringConverter::Utf8)
            return utf8Text(raw.sliced(3), codePage);
        QStringDecoder decoder(*marked);
        return {decoder(raw), {}};
    }
    if (isWorkbook(raw))
        return {std::nullopt, QStringLiteral("The file “%1” is a spreadsheet workbook, not a CSV file. Open it in your spreadsheet program, "
                                             "save it as “CSV UTF-8” and import that file.")
                                  .arg(fileName)};
    const QByteArray bytes = withoutNulPadding(raw);
    if (bytes.contains('\0')) {
        if (looksLikeUtf16(bytes))
            return {std::nullopt, QStringLiteral("The file “%1” is saved as UTF-16 without the mark that tells how to read it. %2")
                                      .arg(fileName, saveAsUtf8Advice)};
        return {std::nullopt, QStringLiteral("The file “%1” isn’t a text file and can’t be imported.").arg(fileName)};
    }
    return utf8Text(bytes, codePage);
}

bool CsvFileText::hasUnreadableLetters(QStringView cell)
{
    return cell.contains(QChar(QChar::ReplacementCharacter));
}
