// Reads one output stream of a child process as text: a character or a line that arrives
// split over two reads is kept whole, and the rest is handed over when the stream ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class OutputStreamReader
{
public:
    struct Read
    {
        QString text;      // every whole character decoded by this read
        QStringList lines; // the lines this read completed, without their line breaks
    };

    Read feed(const QByteArray &bytes);
    // The end of the stream: undecodable leftovers become U+FFFD and an unterminated last
    // line is handed over as a line.
    Read finish();

private:
    QByteArray m_undecoded;
    QString m_partialLine;
};
