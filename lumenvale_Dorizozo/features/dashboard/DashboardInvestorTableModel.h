// The rows of a dashboard investor table: directory investors with their fits, then a number
// of placeholder rows for investors still to come. Step one's live table and the short list in
// its preparation mode fill it; RealTimeInvestorRowDelegate draws it.
#pragma once

#include "models/AngelInvestor.h"
#include "models/MatchedInvestorData.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

class DashboardInvestorTableModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit DashboardInvestorTableModel(QObject *parent = nullptr);

    // The investors in order, then `placeholders` placeholder rows.
    void setRows(const QList<AngelInvestor> &investors, int placeholders);
    // Fits keyed by the investor id's upper-case text; whether matching runs now.
    void setMatches(const QHash<QString, MatchedInvestorData> &matches, bool matchingRuns);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Null for a placeholder row.
    const AngelInvestor *investorAt(int row) const;
    std::optional<MatchedInvestorData> matchAt(int row) const;
    bool isMatchingRunning() const { return m_matchingRuns; }
    int placeholderCount() const { return m_placeholders; }
    int investorCount() const { return static_cast<int>(m_investors.size()); }

private:
    QList<AngelInvestor> m_investors;
    int m_placeholders = 0;
    QHash<QString, MatchedInvestorData> m_matches;
    bool m_matchingRuns = false;
};
