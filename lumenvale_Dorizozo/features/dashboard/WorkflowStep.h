// One step of the fund-raising workflow as the step view shows it, and the loading state of the
// step-two investor list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct WorkflowStep
{
    QString title;
    QString subtitle;
    QString description;
    QString icon;
    QStringList features;

    static inline const QString longList = QStringLiteral("Long List");
    static inline const QString shortList = QStringLiteral("Short List");
    static inline const QString crmOutreach = QStringLiteral("CRM & Outreach");

    // The three steps, in order.
    static QList<WorkflowStep> workflowSteps();
};

enum class Step2LoadingState { Idle, Calculating, LoadingRows, Completed, Error };
