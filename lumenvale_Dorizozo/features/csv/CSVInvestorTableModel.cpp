/*
 * Turns the list of imported profiles into table cells and tells views as little as possible when
 * that list changes. setRows() compares the new list with the held one: different links reset the
 * model, the same links announce only the rows whose shown research differs. data() answers link
 * and remove cells itself and passes the others to researchCell(), which hands a row without a
 * profile but with a known failure on to failedCell(). Failures are not stored but asked of the
 * lookup at each read, so whoever changes them must call announceFailures().
 */
#include "features/csv/CSVInvestorTableModel.h"

#include "platform/BackgroundRelease.h"
#include "services/research/ResearchFailures.h"
#include "ui/WebLinks.h"

#include <utility>

namespace {

// Compares just the four fields the table shows. A new column drawn from another field must be
// added here, or its changes would not be announced.
bool sameResearch(const CombinedProfileData &left, const CombinedProfileData &right)
{
    if (left.supabaseData.has_value() != right.supabaseData.has_value())
        return false;
    if (!left.supabaseData)
        return true;
    const SupabaseProfile &a = *left.supabaseData;
    const SupabaseProfile &b = *right.supabaseData;
    return a.name == b.name && a.contact == b.contact && a.reason == b.reason && a.short_reason == b.short_reason;
}

} // namespace

CSVInvestorTableModel::CSVInvestorTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Sets *awaiting on each call, so the pointer must not be null. Only a missing value or exactly
// "N/A" counts as awaiting; an empty string is returned as a value.
QString CSVInvestorTableModel::researchText(const std::optional<QString> &value, bool *awaiting)
{
    *awaiting = !value || *value == u"N/A";
    return *awaiting ? awaitingResearchText : *value;
}

bool CSVInvestorTableModel::sameLinks(const QList<CombinedProfileData> &rows) const
{
    // Besides being quick, this makes every row index used below valid in both lists.
    if (rows.size() != m_rows.size())
        return false;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows.at(row).linkedinUrl != m_rows.at(row).linkedinUrl)
            return false;
    }
    return true;
}

void CSVInvestorTableModel::setRows(const QList<CombinedProfileData> &rows)
{
    // Both lists point at the same data, so nothing can have changed and the comparison of all
    // rows is spared.
    if (m_rows.isSharedWith(rows))
        return;
    // The rows are shared with the list given, never copied; the rows replaced, which may be
    // held by nothing else, are freed on a worker: either holds the window as long as the list is.
    if (!sameLinks(rows)) {
        beginResetModel();
        releaseInBackground(std::exchange(m_rows, rows));
        endResetModel();
        return;
    }
    // The differences must be collected before the exchange, while the old rows are still held.
    // The signals follow after it, because views read data() in answer and must find the new rows.
    // If only row 1 of three gained a profile, one signal for row 1 is sent.
    QList<qsizetype> changed;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (!sameResearch(rows.at(row), m_rows.at(row)))
            changed.append(row);
    }
    releaseInBackground(std::exchange(m_rows, rows));
    for (const qsizetype row : std::as_const(changed))
        Q_EMIT dataChanged(index(int(row), NameColumn), index(int(row), ShortReasonColumn));
}

void CSVInvestorTableModel::setFailureLookup(FailureLookup lookup)
{
    m_failureOf = std::move(lookup);
    announceFailures();
}

void CSVInvestorTableModel::announceFailures()
{
    // With no rows the last index would be row -1, so nothing is announced.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, NameColumn), index(int(m_rows.size()) - 1, ShortReasonColumn));
}

int CSVInvestorTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CSVInvestorTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CSVInvestorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case LinkColumn:
        return QStringLiteral("LinkedIn Profile");
    case NameColumn:
        return QStringLiteral("Name");
    case ContactColumn:
        return QStringLiteral("Contact");
    case ReasonColumn:
        return QStringLiteral("Reason");
    case ShortReasonColumn:
        return QStringLiteral("Short Reason");
    default:
        return QString();
    }
}

QVariant CSVInvestorTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CombinedProfileData &row = m_rows.at(index.row());
    // Answered for each column before the column is looked at, so a click on the remove cell can
    // ask that same cell which link it belongs to.
    if (role == ImportedLinkRole)
        return row.linkedinUrl;
    switch (index.column()) {
    case RemoveColumn:
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("Remove this investor")) : QVariant();
    case LinkColumn:
        if (role == Qt::DisplayRole)
            return row.linkedinUrl;
        // Worked out when asked: only the rows on screen ever are.
        if (role == LinkAddressRole) {
            const std::optional<QUrl> address = WebLinks::linkFor(row.linkedinUrl);
            return address ? QVariant(*address) : QVariant();
        }
        if (role == MutedRole)
            return !WebLinks::linkFor(row.linkedinUrl).has_value();
        if (role == LineLimitRole)
            return 1;
        return {};
    default:
        return researchCell(row, index.column(), role);
    }
}

QVariant CSVInvestorTableModel::researchCell(const CombinedProfileData &row, int column, int role) const
{
    if (role == LineLimitRole)
        return column == ReasonColumn || column == ShortReasonColumn ? 2 : 1;
    // Leaves early for roles not handled here, such as fonts or colours, so the failure lookup
    // does not run for them.
    if (role != Qt::DisplayRole && role != MutedRole && role != Qt::ToolTipRole && role != FailedRole)
        return {};
    const std::optional<SupabaseProfile> &profile = row.supabaseData;
    // A stored profile outranks a failure: the lookup is asked only when the row has none, and
    // only if one was set.
    const std::optional<QString> failure = !profile && m_failureOf ? m_failureOf(row.linkedinUrl) : std::nullopt;
    if (failure)
        return failedCell(*failure, column, role);
    bool muted = false;
    QString text;
    if (column == ContactColumn) {
        // No verdict before research gives one: an empty cell, never a "No" that reads as one.
        const std::optional<bool> contact = profile ? profile->contact : std::nullopt;
        // Muted covers both the missing verdict and a "No"; only "Yes" is shown in full strength.
        muted = !contact.value_or(false);
        text = contact ? (*contact ? QStringLiteral("Yes") : QStringLiteral("No")) : QString();
    } else {
        std::optional<QString> value;
        if (profile)
            value = column == NameColumn ? profile->name : column == ReasonColumn ? profile->reason : profile->short_reason;
        text = researchText(value, &muted);
    }
    if (role == MutedRole)
        return muted;
    if (role == FailedRole)
        return false;
    // The tooltip gives the full text, which the cell may have cut; a placeholder or a Yes/No has
    // nothing more to show.
    if (role == Qt::ToolTipRole)
        return muted || column == ContactColumn ? QVariant() : QVariant(text);
    return text;
}

QVariant CSVInvestorTableModel::failedCell(const QString &reason, int column, int role)
{
    if (role == MutedRole)
        return false;
    // Only the name and reason cells speak of the failure; contact and short reason stay empty and
    // are not marked.
    if (role == FailedRole)
        return column == NameColumn || column == ReasonColumn;
    // The reason opens the cell: its first letter a capital.
    const QString text = column == NameColumn ? ResearchFailures::rowOpening : column == ReasonColumn ? reason.left(1).toUpper() + reason.mid(1) : QString();
    if (role == Qt::ToolTipRole)
        return text.isEmpty() ? QVariant() : QVariant(text);
    return text;
}
