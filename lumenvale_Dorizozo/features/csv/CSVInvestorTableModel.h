// The rows of the CSV screen's imported investor table: one per imported link, with the
// researched name, contact flag and reasons once research stored them, or that its research
// failed and why. A research result that changes rows in place updates only those rows.
#pragma once

#include "services/research/CombinedProfileData.h"

#include <QAbstractTableModel>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class CSVInvestorTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { RemoveColumn, LinkColumn, NameColumn, ContactColumn, ReasonColumn, ShortReasonColumn, ColumnCount };
    enum Role {
        // True where the cell stands for missing research ("Awaiting research...", "No").
        MutedRole = Qt::UserRole + 1,
        // The address a link cell opens (a QUrl), absent when the link cannot be opened.
        LinkAddressRole,
        // The imported link text of the row, for the row's actions.
        ImportedLinkRole,
        // The most lines the cell shows.
        LineLimitRole,
        // True where the cell says that the row's research failed.
        FailedRole,
    };
    // Why the research of a link failed, in the founder's words; none when it did not.
    using FailureLookup = std::function<std::optional<QString>(const QString &link)>;

    static inline const QString awaitingResearchText = QStringLiteral("Awaiting research...");

    explicit CSVInvestorTableModel(QObject *parent = nullptr);

    // Takes the rows (shared, not copied); when they keep their links in the same order, only
    // the rows whose research changed are announced.
    void setRows(const QList<CombinedProfileData> &rows);
    const QList<CombinedProfileData> &rows() const { return m_rows; }
    void setFailureLookup(FailureLookup lookup);
    // The failures of the rows' research changed: every row's research cells are read again.
    void announceFailures();

    // The text of a research field: its value, or "Awaiting research..." for none or "N/A".
    static QString researchText(const std::optional<QString> &value, bool *awaiting);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant researchCell(const CombinedProfileData &row, int column, int role) const;
    // A cell of a row whose research failed: "Research failed" and the reason.
    static QVariant failedCell(const QString &reason, int column, int role);
    bool sameLinks(const QList<CombinedProfileData> &rows) const;

    QList<CombinedProfileData> m_rows;
    FailureLookup m_failureOf;
};
