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

// Whether any byte of the text belongs to no well-formed UTF-8 sequence.
bool holdsInvalidUtf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype at = 0; at < bytes.size();) {
        if (data[at] < 0x80) {
            ++at;
            continue;
        }
        const int length = utf8SequenceLength(data + at, bytes.size() - at);
        if (length == 0)
            return true;
        at += length;
    }
    return false;
}

} // namespace

CsvFileText CsvFileText::decode(const QByteArray &raw, const QString &fileName)
{
    if (const std::optional<QStringConverter::Encoding> marked = byteOrderMarkEncoding(raw)) {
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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return {utf8(bytes), {}, holdsInvalidUtf8(bytes)};
}

bool CsvFileText::hasUnreadableLetters(QStringView cell)
{
    return cell.contains(QChar(QChar::ReplacementCharacter));
}
