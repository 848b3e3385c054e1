// The rows an import without research stores, made from a CSV file on a worker thread: one
// researched profile row per data row with a valid profile link and all three texts, and the
// rows skipped, each told to the console as it is read.
#pragma once

#include "services/research/CsvLinkFile.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

struct SkipResearchRows
{
    static inline const QString researchDoneByUser = QStringLiteral("Research done by the user");
    static inline const QString notAvailable = QStringLiteral("Not available");

    // The four columns the founder chose.
    struct Columns
    {
        qsizetype linkedIn = -1;
        qsizetype name = -1;
        qsizetype connectionMessage = -1;
        qsizetype coldMessage = -1;

        qsizetype lowest() const;
        qsizetype highest() const;
    };

    // Why the file could not be read; when set, nothing else is.
    QString failure;
    // The rows to store and the profile link of each, in file order.
    QList<QJsonObject> inserts;
    QStringList links;
    // Data rows left out: a quote that never closes, too few cells, no valid link, an empty text.
    qsizetype skipped = 0;

    static SkipResearchRows fromContents(const CsvLinkFile::Contents &contents, const Columns &columns, const QString &userId);
    // Reads the file and makes its rows on a worker thread.
    static QCoro::Task<SkipResearchRows> readInBackground(QUrl fileURL, Columns columns, QString userId);

    // The row stored for one data row.
    static QJsonObject profileInsert(const QString &userId, const QString &link, const QString &name, const QString &connectionMessage,
                                     const QString &coldMessage);
};
