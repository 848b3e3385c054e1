// The research-mode rows of the short list: per step-two investor its researched profile, its
// "no longer available" row or its placeholder; investors that show nothing have no row.
// ShortListRowDelegate draws them.
#pragma once

#include "models/AngelInvestor.h"
#include "models/Investor.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

class ShortListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { researched, unavailable, placeholder };
    struct Row
    {
        Kind kind = Kind::placeholder;
        AngelInvestor investor;
        std::optional<Investor> researched;
    };

    explicit ShortListModel(QObject *parent = nullptr);
    void setRows(const QList<Row> &rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const Row *rowAt(int row) const;

private:
    QList<Row> m_rows;
};
