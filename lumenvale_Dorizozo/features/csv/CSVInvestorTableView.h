// The imported investor table of the CSV screen: painted cells over a model, so that thousands of
// rows cost what the visible ones cost. Pressing a row's remove symbol asks to delete its link;
// pressing a link opens it when it is an http or https address.
#pragma once

#include "services/research/CombinedProfileData.h"

#include <QTableView>

class CSVInvestorTableModel;

class CSVInvestorTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CSVInvestorTableView(QWidget *parent = nullptr);

    void setRows(const QList<CombinedProfileData> &rows);
    // How many rows the table shows at once (at least one).
    int rowsOnScreen() const;
    CSVInvestorTableModel *tableModel() const { return m_model; }

Q_SIGNALS:
    // The row's link exactly as imported.
    void deleteRequested(const QString &linkedinUrl);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void handleClick(const QModelIndex &index);
    bool isPressable(const QModelIndex &index) const;

    CSVInvestorTableModel *m_model;
};
