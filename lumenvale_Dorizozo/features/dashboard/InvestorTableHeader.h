// The title row above the dashboard's investor tables: fixed-width column titles, 16 points
// apart, inset on the left and right. The three tables (investors, researched investors, CRM)
// each name their columns with one of the lists below.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

struct TableColumn
{
    QString title;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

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

    // The cells of a row laid out like the header: each column's rectangle inside the row; a
    // row narrower than the columns shrinks them all alike, so header and rows stay aligned.
    static QList<QRect> cellRects(const QList<TableColumn> &columns, const QRect &row, int inset);
    // A row's rectangle in an item: the columns' width, or less when the item is narrower.
    static QRect rowRect(const QList<TableColumn> &columns, const QRect &itemRect, int inset, int height);
    static int totalWidth(const QList<TableColumn> &columns, int inset);

    InvestorTableHeader(QList<TableColumn> columns, int inset, QWidget *parent = nullptr);
    QStringList titles() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TableColumn> m_columns;
    int m_inset;
};
