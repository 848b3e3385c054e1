// The question a save asks when parts of the founder's profile or sequence were changed here and,
// differently, in the stored copy since the edits began: keep these edits, keep the saved
// version, or save nothing yet.
#pragma once

#include "services/profile/ProfileDocument.h"

#include <QStringList>

class QWidget;

namespace ChangedElsewhereQuestion {

// A question shown over parent's window while parent lives; once it is gone nothing is saved.
ProfileDocument::ConflictQuestion over(QWidget *parent);

// "A", "A and B", "A, B and C", with a capital first letter; a field's caption is written as
// words of the sentence ("the company description").
QString listed(const QStringList &parts);

} // namespace ChangedElsewhereQuestion
