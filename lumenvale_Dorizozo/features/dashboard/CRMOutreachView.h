// Step three's content: the review stack while investors wait for a decision, the sending state
// while connection requests go on (after a return to the step too), the CRM table once everyone
// is decided, and "No Investors to Review" without a review list, or why the list did not load,
// with its Retry, when it could not be read; above each, why the last
// outreach run could not start or ended early, if it did. The choice follows the workflow's flags and its count of
// distinct decided investors; the first showing starts the review in the normal flow.
#pragma once

#include <QPointer>
#include <QWidget>

class CRMTableView;
class DashboardViewModel;
class InvestorReviewStackView;
class LoadFailedView;
class QLabel;
class QStackedWidget;

class CRMOutreachView : public QWidget
{
    Q_OBJECT
public:
    enum class Screen { review, sending, table, empty, failed };
    static Screen screenFor(bool isInvestorReviewActive, bool hasInvestorsForReview, bool allInvestorsReviewed, bool isLoadingOutreach);

    explicit CRMOutreachView(DashboardViewModel *dashboard, QWidget *parent = nullptr);

    Screen screen() const { return m_screen; }
    QWidget *currentContent() const;
    InvestorReviewStackView *reviewStack() const { return m_review; }
    CRMTableView *table() const { return m_table; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSending();
    QWidget *buildEmpty();
    void refresh();

    QPointer<DashboardViewModel> m_dashboard;
    Screen m_screen = Screen::empty;
    QLabel *m_outreachError = nullptr;
    QStackedWidget *m_content = nullptr;
    InvestorReviewStackView *m_review = nullptr;
    CRMTableView *m_table = nullptr;
    QWidget *m_sending = nullptr;
    QLabel *m_sendingCount = nullptr;
    QWidget *m_empty = nullptr;
    LoadFailedView *m_failed = nullptr;
};
