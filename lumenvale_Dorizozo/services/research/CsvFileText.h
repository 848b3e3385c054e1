// The text of a CSV file's bytes as both imports read it: a byte-order mark first (UTF-8 or
// UTF-16 of either order), then UTF-8, each sequence judged alone. A lone byte that every Windows
// code page reads as the same punctuation (0xA0 a no-break space, 0x92 an apostrophe, ...) is read
// as that; every other byte that is not part of a well-formed UTF-8 sequence becomes U+FFFD, so
// the cells holding one are never stored. Where such bytes stand tells a UTF-8 file with a few
// stray bytes from a file in one of the 8-bit code pages spreadsheet programs write, whose code
// page cannot be told from its bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct CsvFileText
{
    static inline const QString saveAsUtf8Advice =
        QStringLiteral("Save the file as “CSV UTF-8” from your spreadsheet program and import it again.");
    // The advice for rows of a UTF-8 file with stray bytes: saved again from a spreadsheet
    // program that opened it as a code page, every other letter outside ASCII would be garbled.
    static inline const QString mendStrayBytesAdvice = QStringLiteral("Mend the letters shown as “\uFFFD” and import those rows again.");
    // What the column chooser says of a file with letters that cannot be read, and what the import
    // does with it: only a row whose link holds such a letter is left out (CsvColumnLinks).
    static inline const QString unreadableLettersNotice =
        QStringLiteral("This file isn’t saved as UTF-8: letters shown as “\uFFFD” can’t be read. A row whose link holds one is left out; "
                       "every other row is imported. ")
        + saveAsUtf8Advice;
    static inline const QString skipResearchNeedsUtf8 =
        QStringLiteral("Importing your own messages needs a file saved as UTF-8, so that no message is sent with letters missing.");

    enum class Reading {
        Utf8,
        // UTF-8 but for bytes in a few places, read as U+FFFD: the rows holding them are named.
        Utf8WithStrayBytes,
        // An 8-bit code page throughout: the founder is asked to save the file as UTF-8.
        CodePage,
    };
    // A lone byte read as the punctuation it stands for, on the line the file has it on.
    struct ReadPunctuation
    {
        qsizetype row = 0;
        QChar mark;
        // Its name for people, for one and for several.
        QString name;
        QString names;
    };

    // The decoded text, or why the bytes are not a CSV file.
    std::optional<QString> text;
    QString failure;
    Reading reading = Reading::Utf8;
    QList<ReadPunctuation> punctuation;

    // A trailing run of NUL bytes up to a disk block long after text is padding and is dropped. A workbook,
    // UTF-16 without its mark and other bytes holding NUL are refused in a sentence naming the file.
    static CsvFileText decode(const QByteArray &bytes, const QString &fileName);
    // Whether a cell holds a byte that was not read as a letter.
    static bool hasUnreadableLetters(QStringView cell);
};
