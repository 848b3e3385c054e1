// The layers that lie over a screen inside its window as sheets do (an investor's details, an
// overlay's dimmed backdrop). Each marks itself, and what floats over the window on its own (the
// tour's bubble) asks for them, so that it stays under them.
#pragma once

#include <QObject>

class QRect;
class QWidget;

class SheetLayer : public QObject
{
    Q_OBJECT
public:
    // From now on the layer counts as a sheet wherever it lies; it is watched too.
    static void mark(QWidget *layer);
    // From now on changes() says when the widget is shown, hidden, moved, resized or destroyed
    // (a line a floating pointer keeps clear of, KeptClear).
    static void watch(QWidget *widget);
    // Whether a marked layer shown inside host covers part of area (host coordinates).
    static bool coversPartOf(const QWidget *host, const QRect &area);
    // Says when a marked layer or a watched widget is shown, hidden, moved, resized or destroyed.
    static SheetLayer &changes();

Q_SIGNALS:
    void layersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SheetLayer() = default;
};
