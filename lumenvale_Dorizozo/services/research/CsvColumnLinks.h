// The LinkedIn profiles in one column of a CSV file, as both imports queue them: one pending
// entry per person (the first row naming them, with the canonical link), with the rows skipped
// and why, the person's later rows counted as already there, and the people on the shortlist
// already left out.
#pragma once

#include "services/research/CombinedProfileData.h"
#include "services/research/CsvImportReport.h"
#include "services/research/CsvLinkFile.h"
#include "services/research/InvestorData.h"
#include "services/research/ResearchQueueIndex.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

struct CsvColumnLinks
{
    // Why the file could not be read; when set, nothing else is.
    QString failure;
    QList<InvestorData> entries;
    // The entries' keys (made with them, so the window does not wait for them).
    ResearchQueueIndex index;
    // The long list's row of each entry, made with it so the window does not wait for them.
    QList<CombinedProfileData> listRows;
    // Skipped rows and repeats in the file; added and what the queue already held are the caller's.
    CsvImportReport report;

    // onShortlist: the keys of people with a row on the shortlist that is not to be queued.
    static CsvColumnLinks fromContents(const CsvLinkFile::Contents &contents, qsizetype columnIndex, const QSet<QString> &onShortlist = {});
    // Reads the file, its lines that are no UTF-8 in codePage (CsvFileText), and its column on a worker thread.
    static QCoro::Task<CsvColumnLinks> readInBackground(QUrl fileURL, QString codePage, qsizetype columnIndex, QSet<QString> onShortlist);
};
