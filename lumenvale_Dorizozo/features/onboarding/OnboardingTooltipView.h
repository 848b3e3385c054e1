// The guided tour's bubble over the main window: while the tour shows its bubble it points at
// the sidebar row "My Investor Longlist" (found by its object name) and follows that row when
// the window or the sidebar changes size. Without the row it shows nothing. It takes no clicks:
// they reach whatever lies below it.
#pragma once

#include <QPointer>
#include <QWidget>

class CustomTooltipView;
class OnboardingTooltipManager;

class OnboardingTooltipView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString targetRowName = QStringLiteral("sidebarRow_My Investor Longlist");
    static inline const QString text = QStringLiteral("Your matched investors are waiting in your long list. Open it to continue.");

    // host: the widget whose sidebar holds the row; the bubble lies over it.
    OnboardingTooltipView(OnboardingTooltipManager *manager, QWidget *host);

    // The row pointed at, or null when the sidebar has none.
    QWidget *targetRow() const { return m_row; }
    // The arrow's tip in the host's coordinates.
    QPoint arrowTipInHost() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findRow();
    // Whether a move or resize of this widget can move the row in the host.
    bool placesRow(QObject *watched) const;
    void refresh();

    QPointer<OnboardingTooltipManager> m_manager;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_row;
    CustomTooltipView *m_bubble;
};
