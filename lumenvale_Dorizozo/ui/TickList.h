// A scrolling column of rows that each show a tick box (ticked, partly ticked or empty) before a
// name: the groups and their members in the two-level pickers. Rows change in place, so ticking
// one repaints that row only and the list keeps its scroll position; another set of names builds
// new rows, shown from the top.
#pragma once

#include <QColor>
#include <QList>
#include <QScrollArea>
#include <QString>

class QPushButton;
class QVBoxLayout;

class TickList : public QScrollArea
{
    Q_OBJECT
public:
    enum class Tick { None, Partial, All };

    struct Row
    {
        QString name;
        QString objectName;
        Tick tick = Tick::None;
        // The group whose members are listed beside this list.
        bool highlighted = false;
        // A group row: a chevron at its end.
        bool opensGroup = false;
    };

    // How the rows look: the buttons' style sheet (a [highlighted="true"] rule marks the
    // highlighted row), the colours of an empty box and of a group's chevron, the room between
    // rows, and the width a name may take before it ends in an ellipsis (0: names are shown
    // whole), less the chevron's room on a group row.
    struct Look
    {
        QString rowStyleSheet;
        QColor emptyBoxColor;
        QColor chevronColor;
        int spacing = 4;
        int nameWidth = 0;
        int chevronReserve = 16;
        // On a group row, a click this far from the left edge lands on the tick box and ticks
        // the whole group (tickClicked) instead of listing its members (0: one action a row).
        int tickZone = 0;
        // The height the list asks for (0: what its rows need); it gives way to less room, down
        // to its minimum height, and scrolls.
        int preferredHeight = 0;
    };

    explicit TickList(Look look, QWidget *parent = nullptr);

    void setRows(const QList<Row> &rows);
    QSize sizeHint() const override;
    QPushButton *rowButton(qsizetype position) const { return m_buttons.at(position); }

Q_SIGNALS:
    void rowClicked(qsizetype position);
    // The tick box of a group row was clicked (only with a tick zone in the look).
    void tickClicked(qsizetype position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool listsTheSameNames(const QList<Row> &rows) const;
    void rebuild(const QList<Row> &rows);
    QPushButton *makeButton(qsizetype position, const Row &row);
    void showState(QPushButton *button, const Row &row) const;

    Look m_look;
    QVBoxLayout *m_layout;
    QList<Row> m_rows;
    QList<QPushButton *> m_buttons;
    // The press that the next click ends fell on a group row's tick box.
    bool m_pressOnTick = false;
};
