// One copy of the founder's profile row and outreach sequence, and the three-way merges the
// session's profile document makes of copies: a load that lands under unsaved edits, a save whose
// stored row changed meanwhile, and the edits typed while a save was writing. Copies are merged
// part by part: each column of the row the founder edits, and each part of each step (its title,
// delay and order, each of its message blocks, and the order of its blocks).
#pragma once

#include "services/profile/EditableProfile.h"
#include "services/profile/OutreachRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

struct ProfileCopy
{
    std::optional<EditableProfile> row;
    QList<OutreachSequenceItem> steps;

    // Same row and same steps, in any order of the list.
    bool sameAs(const ProfileCopy &other) const;
    // The step with this id, or nothing.
    const OutreachSequenceItem *step(const QUuid &id) const;
};

// One column of the row as the merges compare it, with the caption a question names it by.
struct ProfilePart
{
    QString column;
    QString caption;
    bool (*same)(const EditableProfile &, const EditableProfile &);
    void (*take)(EditableProfile &into, const EditableProfile &from);
    // The column's text, for a column held as text; nothing for the others.
    std::optional<QString> (*text)(const EditableProfile &);
};

// One part of a step as the merges compare it and a screen's edits name it: its title, delay or
// order, one message block (present or not, and its texts), or the order of its blocks.
struct StepPart
{
    QString attribute;
    std::function<bool(const OutreachSequenceItem &, const OutreachSequenceItem &)> same;
    std::function<void(OutreachSequenceItem &into, const OutreachSequenceItem &from)> take;
};

// What one screen edited of a copy (columns of the row, parts of steps, steps it added or removed
// as a whole) and what the document held before that screen's first edit of each of them: what
// that screen's discard puts back.
struct EditedParts
{
    // A step this screen edited: the parts it edited, or the whole step when it added or removed
    // it, and the step as it stood before (nothing for a step it added; of the parts it did not
    // edit, any value).
    struct StepEdit
    {
        std::optional<OutreachSequenceItem> before;
        QSet<QString> parts;
        bool whole = false;
    };
    // The row as it stood before this screen's first edit of each of its columns; the other
    // columns hold any value.
    std::optional<EditableProfile> rowBefore;
    QSet<QString> columns;
    QHash<QUuid, StepEdit> steps;

    // Notes what differs between the two versions of the row, or of the steps.
    void noteRow(const EditableProfile &from, const EditableProfile &to);
    void noteSteps(const QList<OutreachSequenceItem> &from, const QList<OutreachSequenceItem> &to);
    bool isEmpty() const { return columns.isEmpty() && steps.isEmpty(); }
    void clear() { *this = {}; }

private:
    void noteStep(const OutreachSequenceItem &was, const OutreachSequenceItem &now);
    void noteAdded(const QUuid &id);
    void noteRemoved(const OutreachSequenceItem &was);
};

namespace ProfileMerge {

// The columns of the row the founder's screens edit; the row's identity and time stamps are not
// among them.
const QList<ProfilePart> &rowParts();
// The parts of a step as these versions of it hold them: each message block any of them holds
// (by its id), the order of the blocks, the title, the delay and the order. A block's part comes
// before the blocks' order, so that a block taken in is ordered too.
QList<StepPart> stepParts(std::initializer_list<const OutreachSequenceItem *> versions);

// The working copy with one screen's edits taken back to what stood before them: those columns,
// those parts of steps, and the steps added (they go) or removed (they come back) as a whole.
// A row of another account than the one edited keeps its columns.
ProfileCopy withoutEdits(const ProfileCopy &working, const EditedParts &edited);

// A load landed: every part the founder has not edited takes the loaded value, in the edits and
// their baseline alike; an edited part keeps the edit and the baseline it was made on, so that a
// save still sees the stored value change under it.
struct Rebased
{
    ProfileCopy working;
    ProfileCopy base;
};
Rebased underEdits(const ProfileCopy &base, const ProfileCopy &working, const ProfileCopy &loaded);

// A save: the founder's edits (mine, made on base) laid over the stored copy (theirs). A part
// that changed on one side takes that side's value; a part changed on both sides to different
// values is a conflict, decided by keepMine (mine when true, theirs when false) or, when nothing
// decides it, named in conflicts with mine in the result. Steps of the result that share an
// order (one added here, another added elsewhere) are renumbered, the stored one first.
struct Merged
{
    ProfileCopy result;
    QStringList conflicts;
    // Those of the conflicts that are steps edited in mine and deleted in theirs.
    QStringList deletedElsewhere;
};
Merged laidOver(const ProfileCopy &base, const ProfileCopy &mine, const ProfileCopy &theirs, std::optional<bool> keepMine);

// A save wrote `written`, made from the edits as they were when it began (`saved`): what was
// typed since is kept over what was written.
ProfileCopy keepTypedSince(const ProfileCopy &saved, const ProfileCopy &now, const ProfileCopy &written);

// The number parts the founder changed against the baseline, read as the forms ask for them and
// written in their stored form; the first one that does not read is refused, in words that name
// its field.
QString settleTypedNumbers(EditableProfile &mine, const EditableProfile &base);

// Why this text cannot stand in the field, when the field is one the onboarding requires and the
// text is blank ("First Name is required."); empty otherwise.
QString blankRequiredRefusal(QString EditableProfile::*field, const QString &text);
// The first field the onboarding requires that the founder emptied against the baseline, refused
// in words that name it; empty when there is none.
QString emptiedRequiredRefusal(const EditableProfile &mine, const EditableProfile &base);

} // namespace ProfileMerge
