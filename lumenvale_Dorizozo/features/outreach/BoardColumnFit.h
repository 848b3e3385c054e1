// Sizes the outreach board's columns to the width that shows them: as many whole columns as fit,
// each at least as wide as a card reads, so no column is cut at the board's edge while the rest of
// the board lies a scroll away. When every column fits at its usual width, each keeps it.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class KanbanColumn;
class QWidget;

class BoardColumnFit : public QObject
{
    Q_OBJECT
public:
    static constexpr int narrowestColumn = 260;

    // viewport: the widget the board shows through; margins: the board's left and right margins
    // together; spacing: the room between two columns.
    BoardColumnFit(QWidget *viewport, QList<KanbanColumn *> columns, int margins, int spacing, QObject *parent = nullptr);

    // The width of each column on a board this wide.
    static int columnWidth(int boardWidth, int columnCount, int margins, int spacing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QPointer<QWidget> m_viewport;
    QList<QPointer<KanbanColumn>> m_columns;
    int m_margins;
    int m_spacing;
};
