// The rows an import without research stores, made from a CSV file on a worker thread: one
// researched profile row per person (the first row naming them, its link stored in canonical
// form) with a profile link and all three texts readable, and the report of the rows skipped
// and the people already there, each skipped row told to the console.
#pragma once

#include "services/research/CsvImportReport.h"
#include "services/research/CsvLinkFile.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

struct SkipResearchRows
{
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
    // The rows to store and the canonical profile link of each, in file order.
    QList<QJsonObject> inserts;
    QStringList links;
    // Skipped rows, repeats in the file and people on the shortlist already; what was stored
    // and what failed are the caller's.
    CsvImportReport report;

    // shortlisted: the keys of the people with a row on the shortlist already, left out.
    static SkipResearchRows fromContents(const CsvLinkFile::Contents &contents, const Columns &columns, const QString &userId,
                                         const QSet<QString> &shortlisted);
    // Reads the file and makes its rows on a worker thread.
    static QCoro::Task<SkipResearchRows> readInBackground(QUrl fileURL, QString codePage, Columns columns, QString userId, QSet<QString> shortlisted);

    // The row stored for one data row.
    static QJsonObject profileInsert(const QString &userId, const QString &link, const QString &name, const QString &connectionMessage,
                                     const QString &coldMessage);
};
