// The app's console lines. Each goes to the in-app log viewer; standard output gets it only in
// verbose mode (`--verbose` or DORIZOZO_VERBOSE=1), since a start from the desktop sends standard
// output to the system journal. Lines that carry the founder's data to or from the AI service
// (prompts, answers) go to standard output in verbose mode and nowhere else.
#pragma once

#include <QString>

namespace ConsoleOutput {

inline const QString category = QStringLiteral("Console");

void printLine(const QString &line);
void printPrivateLine(const QString &line);

// Starts as DORIZOZO_VERBOSE says ("1" turns it on).
bool isVerbose();
void setVerbose(bool verbose);

} // namespace ConsoleOutput
