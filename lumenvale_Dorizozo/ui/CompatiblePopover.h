// A popover attached to an anchor widget: while `shown` is true a Qt::Popup frame next to the
// anchor shows content built on each presentation. Dismissing it (a click outside, Escape)
// sets `shown` back to false, so callers bind their own flag to shownChanged.
#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

class CompatiblePopover : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)

public:
    // The side of the anchor the popover's arrow sits on; leading and trailing follow the
    // anchor's layout direction.
    enum class ArrowEdge { Top, Leading, Bottom, Trailing };
    Q_ENUM(ArrowEdge)

    using ContentBuilder = std::function<QWidget *()>;

    // Parented to the anchor, so it ends with it. Without an arrow edge the popover goes
    // below the anchor. It takes the other side when only that one has room, and stays inside
    // the screen's available geometry; above or below the anchor it is at most as tall as the
    // room on its side, and its content gives way to that.
    CompatiblePopover(QWidget *anchor, std::optional<ArrowEdge> arrowEdge, ContentBuilder content);
    ~CompatiblePopover() override;

    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    // The frame on screen while shown, else null.
    QFrame *popupFrame() const { return m_frame; }
    // The edge used by the current or last presentation.
    ArrowEdge presentedEdge() const { return m_presentedEdge; }

Q_SIGNALS:
    void shownChanged(bool shown);

private:
    QRect anchorRect() const;
    QRect availableGeometry() const;
    void present();
    void followContentSize();
    void fitContent();
    void dismiss();
    void onFrameHidden();

    QPointer<QWidget> m_anchor;
    std::optional<ArrowEdge> m_arrowEdge;
    ContentBuilder m_content;
    QPointer<QFrame> m_frame;
    ArrowEdge m_presentedEdge = ArrowEdge::Bottom;
    bool m_shown = false;
};
