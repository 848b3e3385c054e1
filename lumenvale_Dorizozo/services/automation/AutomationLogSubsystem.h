// The log subsystem under which the automation bridge and its Python checks write their lines.
#pragma once

#include <QString>

inline QString automationSubsystem()
{
    return QStringLiteral("com.lumenvale.agent");
}
