// The search table's rows: one per loaded investor of the screen's model, in its order. Pages
// appended at the end insert rows; a new list resets the model. The delegate paints each row.
#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QUuid>

class ExploreInvestorsScreenViewModel;

class InvestorTableModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { InvestorIdRole = Qt::UserRole + 1 };

    explicit InvestorTableModel(ExploreInvestorsScreenViewModel *screen, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The row of an investor shown, or -1.
    int rowOf(const QUuid &investorId) const;

private:
    void reset();
    void append(int first, int last);
    void rowsOfInvestorsChanged(const QSet<QUuid> &investorIds);

    ExploreInvestorsScreenViewModel *m_screen;
    int m_rows = 0;
    QHash<QUuid, int> m_rowOfInvestor;
};
