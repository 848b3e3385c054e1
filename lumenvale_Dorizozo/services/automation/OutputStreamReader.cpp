#include "services/automation/OutputStreamReader.h"

#include <QRegularExpression>

namespace {

// Length of a UTF-8 sequence from its lead byte; 0 for a continuation or invalid byte.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Where the bytes stop forming whole sequences: an incomplete sequence at the end waits for
// the next read.
qsizetype completePrefixLength(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = sequenceLength(byte);
        return length > back ? size - back : size;
    }
    return size;
}

const QRegularExpression &lineBreak()
{
    static const QRegularExpression pattern(QStringLiteral("\r\n|[\n\r\x0B\x0C\\x{0085}\\x{2028}\\x{2029}]"));
    return pattern;
}

} // namespace

OutputStreamReader::Read OutputStreamReader::feed(const QByteArray &bytes)
{
    m_undecoded += bytes;
    const qsizetype complete = completePrefixLength(m_undecoded);
    Read read;
    read.text = QString::fromUtf8(m_undecoded.left(complete));
    m_undecoded.remove(0, complete);

    m_partialLine += read.text;
    // A carriage return at the very end may be the first half of a CR LF pair.
    const bool heldReturn = m_partialLine.endsWith(QLatin1Char('\r'));
    QString splittable = heldReturn ? m_partialLine.chopped(1) : m_partialLine;
    QStringList pieces = splittable.split(lineBreak());
    m_partialLine = pieces.takeLast();
    if (heldReturn)
        m_partialLine += QLatin1Char('\r');
    read.lines = pieces;
    return read;
}

OutputStreamReader::Read OutputStreamReader::finish()
{
    Read read;
    read.text = QString::fromUtf8(m_undecoded);
    m_undecoded.clear();
    QString rest = m_partialLine + read.text;
    m_partialLine.clear();
    QStringList pieces = rest.split(lineBreak());
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    read.lines = pieces;
    return read;
}
