// The guided tour's bubble over the main window: while the tour shows its bubble it points at
// the sidebar row "My Investor Longlist" (found by its object name) and follows that row when
// the window or the sidebar changes size. Its arrow stays on the row while the bubble slides up
// or down beside it to leave the window's buttons, fields and marked lines of words (KeptClear)
// uncovered where it can; a marked line it cannot leave clear gives it room above its words, so
// the words read below the bubble. It is never wider than the window leaves beside the row. It
// lies under the screen's sheets (SheetLayer): while one covers its place it is hidden. Without
// the row it shows nothing. It takes no clicks: they reach whatever lies below it.
#pragma once

#include <QPointer>
#include <QWidget>

class CustomTooltipView;
class OnboardingTooltipManager;

class OnboardingTooltipView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bubbleWrapWidth = 640;
    static inline const QString targetRowName = QStringLiteral("sidebarRow_My Investor Longlist");
    // Right after the onboarding the long list is still empty: the bubble says how it fills. A
    // match run only scores the directory; the founder adds people one by one with the "+" of
    // the directory's "Add to Shortlist" column, which queues them here for research.
    static inline const QString text =
        QStringLiteral("Press \"+\" under Add to Shortlist in the Investor Database to put an investor on your long list "
                       "for research, or upload a CSV file of LinkedIn profiles. Open it here.");

    // host: the widget whose sidebar holds the row; the bubble lies over it.
    OnboardingTooltipView(OnboardingTooltipManager *manager, QWidget *host);
    ~OnboardingTooltipView() override;

    // The row pointed at, or null when the sidebar has none.
    QWidget *targetRow() const { return m_row; }
    // The arrow's tip in the host's coordinates.
    QPoint arrowTipInHost() const;
    // The bubble's rounded body, without its arrow and shadow, in the host's coordinates.
    QRect bubbleRectInHost() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findRow();
    // Whether a move or resize of this widget can move the row in the host.
    bool placesRow(QObject *watched) const;
    void refresh();
    // A button, field or marked line of the host, where it shows (a marked line where its words
    // lie without the room it gave), widened by a small clearance.
    struct Control
    {
        QWidget *widget;
        QRect place;
        bool line;
    };
    QList<Control> controlsInHost() const;
    // The arrow offset whose bubble covers the least of the buttons and fields, and of those the
    // least of the lines; the middle when several cover none. body is the bubble's body with the
    // arrow in the middle of its side.
    double clearestArrowOffset(const QRect &body, const QList<Control> &controls) const;
    // The widest the bubble may be with its arrow's tip at target: what the host leaves beside it.
    int wrapWidthBeside(const QPoint &target) const;
    // Has the marked lines the body covers give room above their words for the bubble, and the
    // others give back what they gave.
    void takeRoomFrom(const QList<Control> &covered, const QRect &body);
    void giveBackRoom();

    QPointer<OnboardingTooltipManager> m_manager;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_row;
    CustomTooltipView *m_bubble;
    QList<QPointer<QWidget>> m_roomGivers;
};
