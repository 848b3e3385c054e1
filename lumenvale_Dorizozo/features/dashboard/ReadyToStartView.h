// The panel of a workflow step that has no working view of its own: "Ready to start", the step's
// features each behind a check mark, and the step's start label.
#pragma once

#include "features/dashboard/WorkflowStep.h"

#include <QWidget>

class ReadyToStartView : public QWidget
{
    Q_OBJECT
public:
    explicit ReadyToStartView(const WorkflowStep &step, QWidget *parent = nullptr);
};
