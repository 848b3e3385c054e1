// The card-by-card review that fills the conversation pane in staple mode: "Inbox Staple" with
// the position in the queue above the current conversation's card, or a message with "Close
// Staple View" when no card is left. Dragging the card right past 0.35 of its width approves
// its draft, left archives the conversation; a shorter drag, or one the view model refuses,
// springs back. While dragged the card is painted, moved and tilted, from a snapshot.
#pragma once

#include "features/inbox/StapleCardView.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class LinkedInInboxViewModel;
class QLabel;
class QPushButton;
class QVariantAnimation;

class StapleView : public QWidget
{
    Q_OBJECT
public:
    StapleView(LinkedInInboxViewModel *viewModel, StapleCardView::LinkOpener openLink, QWidget *parent = nullptr);

    StapleCardView *card() const { return m_card; }
    QLabel *progressLabel() const { return m_progress; }
    QLabel *messageLabel() const { return m_messageText; }
    double offset() const { return m_offset; }
    bool isSwiping() const { return m_swiping; }
    QRectF cardRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildMessage();
    void refresh();
    void replaceCard(const std::optional<ChatThreadInfo> &chat);
    void placeCard();
    QPixmap snapshot() const;
    void moveSwipe(const QPointF &translation);
    void endSwipe();
    void springBackUnlessBusy();
    void springBack();
    void setOffset(double offset);

    LinkedInInboxViewModel *m_viewModel;
    StapleCardView::LinkOpener m_openLink;
    QLabel *m_progress = nullptr;
    QWidget *m_message = nullptr;
    QLabel *m_messageText = nullptr;
    QWidget *m_header = nullptr;
    QPointer<StapleCardView> m_card;
    QPixmap m_snapshot;
    double m_offset = 0;
    bool m_pressed = false;
    bool m_swiping = false;
    bool m_awaitingAction = false;
    QPointF m_pressPoint;
    QVariantAnimation *m_spring;
    // The card that just left, flying off towards the side it was swiped to.
    QPixmap m_leaving;
    QVariantAnimation *m_leave;
    double m_leavingOffset = 0;
};
