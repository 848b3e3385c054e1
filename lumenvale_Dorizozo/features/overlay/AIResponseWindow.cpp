/*
 * Builds a 500 by 120 panel placed at (100, 100), shared as one instance that is created on first
 * use and never deleted.
 */
#include "features/overlay/AIResponseWindow.h"

AIResponseWindow &AIResponseWindow::shared()
{
    static AIResponseWindow *instance = new AIResponseWindow;
    return *instance;
}

AIResponseWindow::AIResponseWindow()
    : FloatingPanel(QSize(500, 120))
{
    setObjectName(QStringLiteral("aiResponseWindow"));
    move(100, 100);
}
