#include "ui/DailyLimitWarningPopupView.h"

#include "ui/PillButton.h"

#include <QVBoxLayout>

DailyLimitWarningPopupView::DailyLimitWarningPopupView(QWidget *host, std::function<void()> onCancel, std::function<void()> onConfirm)
    : LimitPopupView(host)
    , m_onCancel(std::move(onCancel))
    , m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("dailyLimitWarningPopup"));
    QVBoxLayout *texts = nullptr;
    QVBoxLayout *stack = buildCard(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Daily Limit Reached"),
                                   QStringLiteral("You have reached your daily processing limit. Continuing may increase the risk "
                                                  "of temporary LinkedIn restrictions."),
                                   &texts);
    // The safe choice is the one drawn as the answer; going on past the limit is the muted one.
    PillButton *stop = LimitPopupParts::filledPopupButton(QStringLiteral("Stop for Today"));
    stop->setObjectName(QStringLiteral("stopForTodayButton"));
    PillButton *continueAnyway = LimitPopupParts::mutedPopupButton(QStringLiteral("Continue Anyway"));
    continueAnyway->setObjectName(QStringLiteral("continueAnywayButton"));
    addButtonRow(stack, stop, continueAnyway);
    connect(stop, &QPushButton::clicked, this, [this] { closeThen(m_onCancel); });
    connect(continueAnyway, &QPushButton::clicked, this, [this] { closeThen(m_onConfirm); });
}
