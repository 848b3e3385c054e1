// Writes the signed-in user's funnel events (onboarding pages, questionnaire, dashboard
// workflow, outreach board) as rows of the backend table user_actions. Fire and forget: a
// failure is logged, never reported to the caller.
#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class BackendClient;

class UserActionTracker : public QObject
{
    Q_OBJECT
public:
    enum class ActionType { Onboarding, Dashboard, Qualification, Outreach };
    enum class OnboardingAction { FirstButtonClicked, FormCompleted, DataProtectionAccepted, TermsAccepted, NextButtonClicked, OnboardingCompleted };
    enum class DashboardAction { QualifyInvestorClicked, StepCompleted, NextStepClicked, DashboardCompleted };

    static QString rawValue(ActionType type);
    static QString rawValue(OnboardingAction action);
    static QString rawValue(DashboardAction action);

    static UserActionTracker &shared();

    // Set once at start-up by whoever owns the session: the backend client and a way to read
    // the signed-in user's id (empty while nobody is signed in).
    void configure(BackendClient *client, std::function<QString()> currentUserId);

    QCoro::Task<> trackAction(ActionType type, QString actionName, std::optional<int> stepNumber, QString viewName,
                              QVariantMap metadata = {});

    // The row as it is sent; an error text instead when the metadata cannot be written as JSON.
    struct Row
    {
        QJsonObject row;
        QString error;
    };
    static Row buildRow(const QString &userId, ActionType type, const QString &actionName, std::optional<int> stepNumber,
                        const QString &viewName, const QVariantMap &metadata);

private:
    UserActionTracker() = default;

    QPointer<BackendClient> m_client;
    std::function<QString()> m_currentUserId;
};
