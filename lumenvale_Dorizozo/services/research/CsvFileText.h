// The text of a CSV file's bytes as both imports read it: a byte-order mark first (UTF-8 or
// UTF-16 of either order), then UTF-8. Every byte that is not part of a well-formed UTF-8
// sequence (a stray byte, or the letters of a file in one of the 8-bit code pages spreadsheet
// programs write, whose code page cannot be told from its bytes) becomes U+FFFD, so the cells
// holding one are never stored, and the file says it holds letters that cannot be read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

struct CsvFileText
{
    static inline const QString saveAsUtf8Advice =
        QStringLiteral("Save the file as “CSV UTF-8” from your spreadsheet program and import it again.");
    // What the column chooser says of a file with letters that cannot be read, and why it does
    // not offer the import with the founder's own messages then.
    static inline const QString unreadableLettersNotice =
        QStringLiteral("This file isn’t saved as UTF-8: letters shown as “\uFFFD” can’t be read, and the rows that hold them are skipped. ")
        + saveAsUtf8Advice;
    static inline const QString skipResearchNeedsUtf8 =
        QStringLiteral("Importing your own messages needs a file saved as UTF-8, so that no message is sent with letters missing.");

    // The decoded text, or why the bytes are not a CSV file.
    std::optional<QString> text;
    QString failure;
    // Some bytes of the text were no UTF-8 and were read as U+FFFD.
    bool hasInvalidUtf8 = false;

    // A trailing run of NUL bytes up to a disk block long after text is padding and is dropped. A workbook,
    // UTF-16 without its mark and other bytes holding NUL are refused in a sentence naming the file.
    static CsvFileText decode(const QByteArray &bytes, const QString &fileName);
    // Whether a cell holds a byte that was not read as a letter.
    static bool hasUnreadableLetters(QStringView cell);
};
