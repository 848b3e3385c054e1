// The text of a CSV file's bytes as both imports read it: a byte-order mark first (UTF-8 or
// UTF-16 of either order), then UTF-8. A lone byte that every Windows code page reads as the same
// punctuation (0xA0 a no-break space, 0x92 an apostrophe, ...) is read as that; a file with any
// other byte that is no UTF-8 is read line by line: a line of well-formed UTF-8 as UTF-8, every
// other one in the 8-bit code page the file was saved in (CsvCodePage), guessed or chosen, but
// for the well-formed UTF-8 letters of a line that mixes both: those are read as UTF-8.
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
    // The advice for rows with letters that cannot be read: saved again from a spreadsheet
    // program, a file with rows in UTF-8 would have every other letter outside ASCII garbled.
    static inline const QString mendStrayBytesAdvice = QStringLiteral("Mend the letters shown as “\uFFFD” and import those rows again.");

    // How the lines that are no UTF-8 were read.
    struct CodePageReading
    {
        // The converter's name (CsvCodePage).
        QString codePage;
        // Guessed from the bytes, not chosen by the founder.
        bool guessed = true;
        // The lines read in it, by their number in the file.
        QList<qsizetype> rows;
        // Other lines hold UTF-8 letters beyond ASCII: the file is part UTF-8.
        bool othersInUtf8 = false;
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
    // Set when some lines are read in a code page.
    std::optional<CodePageReading> codePage;
    QList<ReadPunctuation> punctuation;

    // A trailing run of NUL bytes up to a disk block long after text is padding and is dropped. A workbook,
    // UTF-16 without its mark and other bytes holding NUL are refused in a sentence naming the file.
    // codePage: the one the founder chose for the lines that are no UTF-8; else it is guessed.
    static CsvFileText decode(const QByteArray &bytes, const QString &fileName, const QString &codePage = {});
    // Whether a cell holds a byte that was not read as a letter.
    static bool hasUnreadableLetters(QStringView cell);
};
