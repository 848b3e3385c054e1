// Counts the paint events of the widgets it watches: tests install it to see which parts of a
// screen were drawn again.
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QHash<QObject *, int> &counts)
        : m_counts(counts)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        return false;
    }

private:
    QHash<QObject *, int> &m_counts;
};
