// A frameless tool window that floats above other windows on every desktop and draws its own
// cards on a clear background. It is shown and hidden, never destroyed by closing; without a
// compositor its visible and clickable area is cut to its cards, which are then square. A panel may defend its
// visibility: then only the program hides it, and a guard timer brings it back otherwise.
#pragma once

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <chrono>

class OverlayCard;
class QTimer;

class FloatingPanel : public QWidget
{
    Q_OBJECT
public:
    FloatingPanel(const QSize &fixedSize, QWidget *parent = nullptr);
    ~FloatingPanel() override;

    // Shows the panel in front. Only a user's own request (a hot key, a button) activates it
    // and asks for the keyboard focus; everything else raises it without taking the focus.
    void present(bool activate);
    // Hides the panel because the program wants it hidden.
    void withdraw();
    bool isIntentionallyHidden() const { return m_intentionallyHidden; }

    // Refuses hiding that the program did not ask for, checked every `interval` (scaled by
    // DelayScale) while the panel is not intentionally hidden.
    void defendVisibility(std::chrono::milliseconds interval);
    // One tick of the guard: re-shows, without activating, a panel found hidden by accident.
    void checkVisibility();

    // Fills the panel with the widget, edge to edge.
    void setContent(QWidget *content);
    // The cards whose rounded rectangles make up the panel's visible area; without a compositor
    // they are drawn square with a border and the area is their rectangles.
    void addCard(OverlayCard *card);

    // The panels on screen now, in creation order.
    static QList<FloatingPanel *> visiblePanels();
    // Where the visible panels draw on the screen, in global coordinates: their cards, or the
    // whole panel for one without cards.
    static QRegion screenAreaOfVisiblePanels();

    void setVisible(bool visible) override;

Q_SIGNALS:
    // The program showed the panel or hid it on purpose.
    void visibilityChanged(bool visible);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The panel moves with the mouse dragged on any part that does not take the click itself.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Where the panel goes the first time it is shown; the default leaves it where it is.
    virtual void placeForFirstShow() {}

private:
    void bringToFront(bool activate);
    void updateMask();
    // The rounded rectangles of the visible cards, in the panel's coordinates.
    QRegion cardsRegion() const;
    void requestFocusSoon();

    QList<QPointer<OverlayCard>> m_cards;
    QTimer *m_guard = nullptr;
    QPoint m_dragOffset;
    bool m_intentionallyHidden = true;
    bool m_defendsVisibility = false;
    bool m_placed = false;
};
