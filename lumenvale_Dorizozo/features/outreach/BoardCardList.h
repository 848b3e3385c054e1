// The card list of one board column. A press on a card and a move past the drag distance pick
// the card up: it takes its brief dragging look, a picture of it follows the pointer, and the
// list reports where the pointer goes and where it is let go, so that the board can mark and
// fill the column under it; Escape puts the card back (the release then does nothing), and so
// does anything that takes the pointer from the list before the release comes back to it: the
// button let go over another widget, a modal window opening, the window losing the focus. A press
// and release without a move is a click: on the card's LinkedIn mark it opens the link, on
// the rest of the card it selects the card. Texts dropped in from other applications still
// arrive through the column's model.
#pragma once

#include <QListView>
#include <QPointer>

#include <optional>

class QLabel;

class BoardCardList : public QListView
{
    Q_OBJECT
public:
    static constexpr int endZoneHeight = 100;
    static constexpr int targetShift = 40;
    static constexpr int draggingLookMs = 300;

    explicit BoardCardList(QWidget *parent = nullptr);
    ~BoardCardList() override;

    // The card shown picked up, for the brief moment after its drag begins.
    std::optional<int> draggingRow() const { return m_draggingRow; }
    // The picture of the picked-up card that follows the pointer while a drag goes on.
    QWidget *dragPicture() const;
    // The drop-target marker: the card a drag hovers over, or the end zone below the cards.
    std::optional<int> targetRow() const { return m_targetRow; }
    bool isEndZoneTargeted() const { return m_endZoneTargeted; }
    void setDropTarget(std::optional<int> row, bool endZone);
    // Where a drag over this list at a viewport point would land: a card's row, or none for
    // the end zone.
    std::optional<int> targetRowAt(const QPoint &viewportPoint) const;

Q_SIGNALS:
    void cardClicked(int row);
    void cardDragMoved(const QPoint &globalPosition);
    void cardDropped(const QString &investorId, const QPoint &globalPosition);
    void cardDragCancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void beginDrag();
    void cancelDrag();
    bool pressEndsWith(const QObject *watched, const QEvent *event) const;
    // The press ended away from the list: a carried card goes back, and nothing is clicked.
    void abandonPress();
    void endDrag();
    void showDragPicture(const QRect &card);
    void moveDragPicture(const QPoint &globalPosition);
    void paintEndZone(QPainter &painter);
    bool clickOpensLink(int row, const QPoint &point);

    std::optional<int> m_pressedRow;
    QPoint m_pressPoint;
    QString m_draggedId;
    bool m_dragging = false;
    bool m_dragCancelled = false;
    QPointer<QLabel> m_dragPicture;
    QPoint m_grabOffset; // the pressed point within the card
    std::optional<int> m_draggingRow;
    int m_dragGeneration = 0;
    std::optional<int> m_targetRow;
    bool m_endZoneTargeted = false;
};
