// Asks before an action would leave the founder's unsaved profile and campaign edits behind
// (signing out, quitting): save them first, discard them, or stay. While a save is writing, it
// says so and waits for it, for a bounded time, before anything else.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace UnsavedEditsPrompt {

// True when the action may go on: nothing was unsaved, the edits were saved, or the founder
// discarded them. False keeps the founder where they are, with the edits; a save that failed
// says why first. action names the action as its button does ("Sign Out", "Quit").
QCoro::Task<bool> settle(QWidget *parent, QString action);

} // namespace UnsavedEditsPrompt
