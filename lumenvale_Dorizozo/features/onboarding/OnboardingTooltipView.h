// The guided tour's bubble over the main window: while the tour shows its bubble it points at
// the sidebar row "My Investor Longlist" (found by its object name) and follows that row when
// the window or the sidebar changes size. Its arrow stays on the row while the bubble slides up
// or down beside it to leave the window's buttons, fields and marked lines of words (KeptClear)
// uncovered where it can; a marked line it cannot leave clear hides it while the line shows. It
// lies under the screen's sheets (SheetLayer): while one covers its place it is hidden. Without the row it shows nothing. It takes no clicks: they reach whatever
// lies below it.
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
    // match run only scores the directory; the founder adds people one by one with "+".
    static inline const QString text =
        QStringLiteral("Your long list holds the investors you add: press \"+\" beside an investor in the Investor Database, "
                       "or upload a CSV file of LinkedIn profiles. Open it here.");

    // host: the widget whose sidebar holds the row; the bubble lies over it.
    OnboardingTooltipView(OnboardingTooltipManager *manager, QWidget *host);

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
    enum class Controls { All, KeptClearOnly };
    // The rectangles of the host's visible buttons, fields and marked lines of words (or of the
    // marked lines alone), clipped to what shows of them and widened by a small clearance.
    QList<QRect> controlsInHost(Controls which) const;
    // The arrow offset whose bubble covers the least of the controls, the middle when several
    // cover none; body is the bubble's body with the arrow in the middle of its side.
    double clearestArrowOffset(const QRect &body) const;

    QPointer<OnboardingTooltipManager> m_manager;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_row;
    CustomTooltipView *m_bubble;
};
