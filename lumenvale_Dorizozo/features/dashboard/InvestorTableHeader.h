// The title row above the dashboard's investor tables: fixed-width column titles, 16 points
// apart, inset on the left and right. The three tables (investors, researched investors, CRM)
// each name their columns with one of the lists below.
#pragma once

#include "ui/TableColumns.h"

#include <QList>
#include <QString>
#include <QWidget>

struct TableColumn
{
    QString title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

class QAbstractItemView;

class InvestorTableHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnSpacing = 16;

    // "Name & Type", "Role & Description", "Location", "Categories", "Investor Fit"; inset 16.
    static QList<TableColumn> investorColumns();
    // "Name", "Headline", "Location", "Investor Fit", "Reason to Contact"; inset 8.
    static QList<TableColumn> researchColumns();
    // "Contact Status", photo, "Name", "Headline", "Location", "Investor Fit", "Reason to Contact"; inset 8.
    static QList<TableColumn> crmColumns();

    // Where the columns stand in a row of the given width: the columns' widths, 16 apart, inset
    // on both sides; a row narrower than that shrinks every column alike. Header and rows take
    // their cells from here, so each title stands over its column of cells.
    static TableColumns geometry(const QList<TableColumn> &columns, int inset, int rowWidth);
    // The cells of a row laid out like the header: each column's rectangle inside the row.
    static QList<QRect> cellRects(const QList<TableColumn> &columns, const QRect &row, int inset);
    // A row's rectangle in an item: the columns' width, or less when the item is narrower.
    static QRect rowRect(const QList<TableColumn> &columns, const QRect &itemRect, int inset, int height);
    static int totalWidth(const QList<TableColumn> &columns, int inset);

    // The header marks its titles as the header of the named table (TableColumnMark).
    InvestorTableHeader(QList<TableColumn> columns, int inset, const QString &table, QWidget *parent = nullptr);
    QStringList titles() const;
    // Marks the view's painted rows as this header's cells (TableColumnMark): rows drawn with
    // this header's columns and inset.
    void markRowsOf(QAbstractItemView *view) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TableColumn> m_columns;
    int m_inset;
    QString m_table;
};
