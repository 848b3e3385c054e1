// The logic of step three's review stack: the investor whose card is shown (the first undecided
// one with an id), the approve and reject decisions of a card, which apply only while that
// card's investor is still the current one, and the end of the review 0.1 s after the last
// investor is decided, judged by the workflow's count of distinct decided investors.
#pragma once

#include "models/Investor.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class DashboardViewModel;

class InvestorReviewStackViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int reviewEndDelayMs = 100;
    static constexpr double swipeThreshold = 150;

    enum class Content { card, completion, preparing };
    enum class Swipe { springBack, approve, reject };
    // More than 150 points right approves, more than 150 left rejects; anything else springs back.
    static Swipe swipeFor(double horizontalTranslation);

    explicit InvestorReviewStackViewModel(DashboardViewModel *dashboard, QObject *parent = nullptr);

    DashboardViewModel *dashboard() const;
    std::optional<Investor> currentInvestor() const;
    Content content() const;
    qsizetype approvedCount() const;

    // The card of this investor decided; ignored unless it is still the current investor.
    bool approve(const QString &supabaseId);
    bool reject(const QString &supabaseId);
    // A drag on the card of this investor ended with this horizontal translation.
    Swipe dragEnded(const QString &supabaseId, double horizontalTranslation);
    // The first card on show starts the review.
    void cardAppeared();
    // "View CRM" on the completion view.
    void viewCRM();

Q_SIGNALS:
    void changed();

private:
    bool decide(const QString &supabaseId, bool approve);

    QPointer<DashboardViewModel> m_dashboard;
};
