#include "services/research/CsvFileText.h"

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

// The UTF-8 reading of bytes that hold no NUL, built a stretch of well-formed UTF-8 at a time.
// A run of bytes that belong to no sequence is a stray place; a place of one byte that every
// Windows code page reads as the same punctuation is read as that, any other becomes one U+FFFD
// a byte. Lines are counted as CsvReader counts rows.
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
                ++m_letters;
                at += length;
                continue;
            }
            if (m_text.isEmpty())
                m_text.reserve(m_bytes.size());
            m_text.append(QString::fromUtf8(m_bytes.constData() + stretch, at - stretch));
            at = readStrayPlace(at);
            stretch = at;
        }
        // A file all UTF-8 is decoded in one piece, never copied.
        if (stretch == 0)
            m_text = QString::fromUtf8(m_bytes);
        else
            m_text.append(QString::fromUtf8(m_bytes.constData() + stretch, m_bytes.size() - stretch));
    }

    QString takeText() { return std::move(m_text); }
    // Letters written in well-formed UTF-8 of more than one byte.
    qsizetype letters() const { return m_letters; }
    // Stray bytes read as U+FFFD.
    qsizetype unreadableBytes() const { return m_unreadableBytes; }
    QList<CsvFileText::ReadPunctuation> takePunctuation() { return std::move(m_punctuation); }

private:
    void countLine(qsizetype at)
    {
        if (m_data[at] == '\n' ? at == 0 || m_data[at - 1] != '\r' : m_data[at] == '\r')
            ++m_line;
    }

    // Reads the run of stray bytes from at on; returns where it ends.
    qsizetype readStrayPlace(qsizetype at)
    {
        qsizetype end = at + 1;
        while (end < m_bytes.size() && m_data[end] >= 0x80 && utf8SequenceLength(m_data + end, m_bytes.size() - end) == 0)
            ++end;
        if (const CodePagePunctuation *punctuation = punctuationOf(m_data[at]); punctuation && end == at + 1) {
            m_text.append(QChar(punctuation->mark));
            m_punctuation.append({m_line, QChar(punctuation->mark), QString::fromUtf8(punctuation->name), QString::fromUtf8(punctuation->names)});
        } else {
            m_text.append(QString(end - at, QChar::ReplacementCharacter));
            m_unreadableBytes += end - at;
        }
        return end;
    }

    const QByteArray &m_bytes;
    const unsigned char *m_data;
    QString m_text;
    qsizetype m_line = 1;
    qsizetype m_letters = 0;
    qsizetype m_unreadableBytes = 0;
    QList<CsvFileText::ReadPunctuation> m_punctuation;
};

// A file reads as an 8-bit code page throughout when more than one of its bytes is no UTF-8 and
// they outnumber its letters in UTF-8: a file in a code page rarely holds a well-formed sequence
// by chance, and one stray byte never outweighs the rest of a file.
CsvFileText::Reading readingOf(const Utf8Reading &reading)
{
    if (reading.unreadableBytes() == 0)
        return CsvFileText::Reading::Utf8;
    if (reading.unreadableBytes() > 1 && reading.unreadableBytes() > reading.letters())
        return CsvFileText::Reading::CodePage;
    return CsvFileText::Reading::Utf8WithStrayBytes;
}

CsvFileText utf8Text(const QByteArray &bytes)
{
    Utf8Reading reading(bytes);
    const CsvFileText::Reading verdict = readingOf(reading);
    return {reading.takeText(), {}, verdict, reading.takePunctuation()};
}

} // namespace

CsvFileText CsvFileText::decode(const QByteArray &raw, const QString &fileName)
{
    if (const std::optional<QStringConverter::Encoding> marked = byteOrderMarkEncoding(raw)) {
        if (*marked == QStringConverter::Utf8)
            return utf8Text(raw.sliced(3));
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
    // Each sequence is judged alone: a byte that is no UTF-8 costs only the cells it is in, and
    // the well-formed letters around it are read as written.
    return utf8Text(bytes);
}

bool CsvFileText::hasUnreadableLetters(QStringView cell)
{
    return cell.contains(QChar(QChar::ReplacementCharacter));
}
