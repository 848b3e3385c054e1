// The 8-bit code pages a CSV file not saved as UTF-8 is read in: those of Windows and the ISO
// 8859 forms this system's converters offer, each named for people, and the one a file's bytes
// most likely are, guessed from the words they make.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

struct CsvCodePage
{
    // The converter's name ("windows-1250") and what people call it.
    QString name;
    QString label;

    // The code pages the converters can read, in the order a tie between guesses goes.
    static const QList<CsvCodePage> &available();
    static const CsvCodePage *named(const QString &name);
    // The code page whose reading of bytes makes the most words of its languages and the
    // fewest characters no text holds; the first available one when none is better.
    static QString guess(QByteArrayView bytes);
    // Bytes read in a code page; a byte it has no character for becomes U+FFFD.
    static QString decode(QByteArrayView bytes, const QString &codePage);
};
