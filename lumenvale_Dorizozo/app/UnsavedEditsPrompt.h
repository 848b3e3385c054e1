// Asks before an action would leave the founder's unsaved work behind (signing out, quitting):
// the profile and campaign edits and every typing the session's home of unsaved work holds, each
// named; save the edits first, discard it all, or stay. While a save is on its way, it says what
// the save waits for or that it writes, and waits for it, for a bounded time, before anything else.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace UnsavedEditsPrompt {

// True when the action may go on: nothing was unsaved, the edits were saved, or the founder
// discarded them (and the other typing with them). False keeps the founder where they are, with the edits; a save that failed
// says why first. action names the action as its button does ("Sign Out", "Quit"); consequence,
// when given, is a sentence the question adds about what else the action ends.
QCoro::Task<bool> settle(QWidget *parent, QString action, QString consequence = {});
// Asked at a quit from the sign-in screen while the profile document keeps unsaved edits of an
// account whose session ended unasked that could not be stored on this machine: true when there
// are none, or the founder lets them go (they are dropped); false stays, with the edits kept.
QCoro::Task<bool> settleKeptEdits(QWidget *parent, QString action);

} // namespace UnsavedEditsPrompt
