// The text of a CSV file's bytes as both imports read it: a byte-order mark first (UTF-8 or
// UTF-16 of either order), then UTF-8, also when a few stray bytes in it are not; a file in one
// of the 8-bit code pages spreadsheet programs write keeps only its ASCII letters. Every byte
// that cannot be read as a letter becomes U+FFFD, so the cells holding one are never stored.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

struct CsvFileText
{
    static inline const QString saveAsUtf8Advice =
        QStringLiteral("Save the file as “CSV UTF-8” from your spreadsheet program and import it again.");

    // The decoded text, or why the bytes are not a CSV file.
    std::optional<QString> text;
    QString failure;

    // A trailing run of NUL bytes up to a disk block long after text is padding and is dropped. A workbook,
    // UTF-16 without its mark and other bytes holding NUL are refused in a sentence naming the file.
    static CsvFileText decode(const QByteArray &bytes, const QString &fileName);
    // Whether a cell holds a byte that was not read as a letter.
    static bool hasUnreadableLetters(QStringView cell);
};
