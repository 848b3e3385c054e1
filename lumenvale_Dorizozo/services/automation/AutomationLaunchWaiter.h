// The first report of an automation launch, kept for a coroutine that awaits it: a launch may
// report at once, before anyone awaits, or later, after the environment's set-up.
#pragma once

#include "services/automation/AutomationResult.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <optional>

class AutomationLaunchWaiter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<AutomationResult> result;
    QPointer<QProcess> process;

Q_SIGNALS:
    void reported();
};
