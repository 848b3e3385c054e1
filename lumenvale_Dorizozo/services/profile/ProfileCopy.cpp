/*
 * Splits a founder's profile, an optional row plus a list of outreach steps, into small parts that
 * can be compared and copied one at a time, and builds merging and undoing on those two
 * operations. rowParts cuts up the row and stepParts cuts up a step, down to its single message
 * blocks. EditedParts keeps what a part held before its first noted edit, and withoutEdits uses
 * that to take the edits back. underEdits carries open edits over to a newly loaded copy, laidOver
 * merges two copies against their common base, and keepTypedSince puts later changes over a
 * written copy. Steps and blocks are matched by id, so their place in a list does not identify
 * them.
 */
#include "services/profile/ProfileCopy.h"

#include "models/TypedNumber.h"
#include "models/UuidText.h"

#include <algorithm>
#include <type_traits>

namespace {

// The member is a template argument, so the lambdas capture nothing. The last one gives the
// member's text, or nullopt for a member that is not a QString, such as the knowledge base list.
template<auto Member>
ProfilePart part(const char *column, const char *caption)
{
    return ProfilePart{QString::fromLatin1(column), QString::fromUtf8(caption),
                       [](const EditableProfile &a, const EditableProfile &b) { return a.*Member == b.*Member; },
                       [](EditableProfile &into, const EditableProfile &from) { into.*Member = from.*Member; },
                       [](const EditableProfile &profile) -> std::optional<QString> {
                           // decltype of this expression is a const reference, so without
                           // remove_cvref_t the comparison with QString would fail for text
                           // members too. The branch not taken is discarded, which lets the
                           // template compile for members that do not convert to text.
                           if constexpr (std::is_same_v<std::remove_cvref_t<decltype(profile.*Member)>, QString>)
                               return profile.*Member;
                           else
                               return std::nullopt;
                       }};
}

// The counterpart of part() for plain step members. Blocks need their own functions because they
// are matched by id inside the list.
template<auto Member>
StepPart stepPart(const char *attribute)
{
    return StepPart{QString::fromLatin1(attribute), [](const OutreachSequenceItem &a, const OutreachSequenceItem &b) { return a.*Member == b.*Member; },
                    [](OutreachSequenceItem &into, const OutreachSequenceItem &from) { into.*Member = from.*Member; }};
}

qsizetype indexOfBlock(const QList<MessageBlock> &blocks, const QUuid &id)
{
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        if (blocks.at(index).id == id)
            return index;
    }
    return -1;
}

// A block missing from both steps counts as the same; one that only a single step holds counts as
// different. That is how adding or removing a block shows up as a change of that block's part.
bool sameBlock(const OutreachSequenceItem &a, const OutreachSequenceItem &b, const QUuid &id)
{
    const qsizetype inA = indexOfBlock(a.blocks, id);
    const qsizetype inB = indexOfBlock(b.blocks, id);
    return (inA < 0 && inB < 0) || (inA >= 0 && inB >= 0 && a.blocks.at(inA) == b.blocks.at(inB));
}

// The block of `from` goes into `into`: where `into` holds it, in its place; where not, after the
// nearest block before it in `from` that `into` holds. Where `from` has none, `into` loses it.
void takeBlock(OutreachSequenceItem &into, const OutreachSequenceItem &from, const QUuid &id)
{
    const qsizetype at = indexOfBlock(into.blocks, id);
    const qsizetype source = indexOfBlock(from.blocks, id);
    if (source < 0) {
        if (at >= 0)
            into.blocks.removeAt(at);
        return;
    }
    if (at >= 0) {
        into.blocks[at] = from.blocks.at(source);
        return;
    }
    // With into [A, C] and from [A, B, C], taking B looks back from index 1, finds A at 0 in into
    // and inserts at 1, giving [A, B, C]. When into holds none of the earlier blocks, the new one
    // goes to the front.
    qsizetype insertAt = 0;
    for (qsizetype earlier = source - 1; earlier >= 0; --earlier) {
        const qsizetype found = indexOfBlock(into.blocks, from.blocks.at(earlier).id);
        if (found >= 0) {
            insertAt = found + 1;
            break;
        }
    }
    into.blocks.insert(insertAt, from.blocks.at(source));
}

// The ids of `blocks` that `other` holds too, in the order of `blocks`.
QList<QUuid> sharedOrder(const QList<MessageBlock> &blocks, const QList<MessageBlock> &other)
{
    QList<QUuid> ids;
    for (const MessageBlock &block : blocks) {
        if (indexOfBlock(other, block.id) >= 0)
            ids.append(block.id);
    }
    return ids;
}

// The blocks both hold stand in the same order; a block only one holds is its own part.
bool sameBlockOrder(const OutreachSequenceItem &a, const OutreachSequenceItem &b)
{
    // For [A, X, B] and [A, B] both sides reduce to [A, B], so the order is the same although X
    // exists on one side only.
    return sharedOrder(a.blocks, b.blocks) == sharedOrder(b.blocks, a.blocks);
}

// The blocks of `into` that `from` holds too take the order they have in `from`, in the places
// they hold in `into`.
void takeBlockOrder(OutreachSequenceItem &into, const OutreachSequenceItem &from)
{
    const QList<QUuid> order = sharedOrder(from.blocks, into.blocks);
    // The copy is written while into.blocks is still read, since a slot already overwritten could
    // no longer be looked up by its id. Only positions change: with into [A, X, B] and from [B, A]
    // the result is [B, X, A], each block keeping the content it had in into.
    QList<MessageBlock> reordered = into.blocks;
    qsizetype next = 0;
    for (MessageBlock &slot : reordered) {
        if (order.contains(slot.id))
            slot = into.blocks.at(indexOfBlock(into.blocks, order.at(next++)));
    }
    into.blocks = reordered;
}

// Which side a part takes in a three-way merge.
enum class Take { Theirs, Mine, Conflict };

// An unchanged mine gives way first, so a part nobody touched also comes from theirs. Conflict is
// left for a part that both sides changed to different values: base 3, mine 5, theirs 7 is a
// conflict, while base 3, mine 5, theirs 5 is not.
Take resolve(bool mineIsBase, bool theirsIsBase, bool mineIsTheirs)
{
    if (mineIsBase)
        return Take::Theirs;
    if (theirsIsBase || mineIsTheirs)
        return Take::Mine;
    return Take::Conflict;
}

// Null stands for a step that a copy does not hold. Two nulls are equal and a null differs from a
// present step, so additions and removals go through resolve just as changed values do.
bool sameStep(const OutreachSequenceItem *a, const OutreachSequenceItem *b)
{
    return (!a && !b) || (a && b && *a == *b);
}

// Every id of the lists, in the order of the first list, then the ones only the later lists have.
QList<QUuid> idsInOrder(std::initializer_list<const QList<OutreachSequenceItem> *> lists)
{
    QList<QUuid> ids;
    for (const QList<OutreachSequenceItem> *list : lists) {
        for (const OutreachSequenceItem &step : *list) {
            if (!ids.contains(step.id))
                ids.append(step.id);
        }
    }
    return ids;
}

QList<OutreachSequenceItem> sorted(QList<OutreachSequenceItem> steps)
{
    OutreachText::sortSequence(steps);
    return steps;
}

// A step added here and another added elsewhere may have taken the same order: the stored one
// keeps it, and every step after it moves on by one where it would share an order.
void renumberSharedOrders(QList<OutreachSequenceItem> &steps, const ProfileCopy &stored)
{
    // Equal orders put a step that the stored copy holds ahead of one it lacks, so the loop below
    // moves the new step and leaves the stored one where it is.
    std::stable_sort(steps.begin(), steps.end(), [&stored](const OutreachSequenceItem &a, const OutreachSequenceItem &b) {
        if (a.sequenceOrder != b.sequenceOrder)
            return a.sequenceOrder < b.sequenceOrder;
        return stored.step(a.id) && !stored.step(b.id);
    });
    for (qsizetype index = 1; index < steps.size(); ++index) {
        // The test is <= and not ==, because the step before may itself have just moved up. Orders
        // 2, 2, 2 become 2, 3, 4: the third is compared with the new 3. Gaps stay, so 1, 5 is left
        // alone.
        if (steps.at(index).sequenceOrder <= steps.at(index - 1).sequenceOrder)
            steps[index].sequenceOrder = steps.at(index - 1).sequenceOrder + 1;
    }
}

QString stepCaption(const OutreachSequenceItem &step)
{
    return QStringLiteral("the step “%1”").arg(step.title);
}

} // namespace

// Steps are looked up by id, so two copies holding equal steps in a different list order are the
// same. The size check catches a step that only the other copy holds, which the loop would not
// see.
bool ProfileCopy::sameAs(const ProfileCopy &other) const
{
    if (row != other.row || steps.size() != other.steps.size())
        return false;
    for (const OutreachSequenceItem &mine : steps) {
        const OutreachSequenceItem *theirs = other.step(mine.id);
        if (!theirs || !(*theirs == mine))
            return false;
    }
    return true;
}

// The pointer leads into this copy's own list and null means no such step. It must not be used
// after the list is changed or the copy is gone.
const OutreachSequenceItem *ProfileCopy::step(const QUuid &id) const
{
    for (const OutreachSequenceItem &item : steps) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// Only the first edit of a column is recorded: for a → b and then b → c the value kept is a. A
// column stays noted even when it is typed back to its old value.
void EditedParts::noteRow(const EditableProfile &from, const EditableProfile &to)
{
    for (const ProfilePart &part : ProfileMerge::rowParts()) {
        if (part.same(from, to) || columns.contains(part.column))
            continue;
        if (!rowBefore)
            rowBefore = from;
        // rowBefore was copied at the first edit of some other column, and this column may have
        // changed since without being noted, so its value is refreshed from the state just before
        // this edit. Columns of rowBefore that are not in the noted set carry no meaning.
        part.take(*rowBefore, from);
        columns.insert(part.column);
    }
}

void EditedParts::noteSteps(const QList<OutreachSequenceItem> &from, const QList<OutreachSequenceItem> &to)
{
    // Wrapped as copies without a row just to use the lookup by id.
    const ProfileCopy before{std::nullopt, from};
    const ProfileCopy after{std::nullopt, to};
    for (const OutreachSequenceItem &step : to) {
        if (const OutreachSequenceItem *was = before.step(step.id))
            noteStep(*was, step);
        else
            noteAdded(step.id);
    }
    for (const OutreachSequenceItem &step : from) {
        if (!after.step(step.id))
            noteRemoved(step);
    }
}

// Records the earlier content of each part that differs, once per part, in the same way as
// noteRow. Parts already noted keep their first value.
void EditedParts::noteStep(const OutreachSequenceItem &was, const OutreachSequenceItem &now)
{
    // Returning before the lookup matters, because steps[now.id] creates an entry. withoutEdits
    // reads the earlier step of any entry not marked whole, so an empty entry must not be left
    // behind for an unchanged step.
    if (was == now)
        return;
    StepEdit &edit = steps[now.id];
    // A whole entry already says what the entire step goes back to, so single parts add nothing to
    // it.
    if (edit.whole)
        return;
    for (const StepPart &part : ProfileMerge::stepParts({&was, &now})) {
        if (part.same(was, now) || edit.parts.contains(part.attribute))
            continue;
        if (!edit.before)
            edit.before = was;
        part.take(*edit.before, was);
        edit.parts.insert(part.attribute);
    }
}

// A whole entry with no earlier step means that undoing drops the step. If the step was removed
// here before and now returns, the existing entry stays, and with it the content from before the
// removal.
void EditedParts::noteAdded(const QUuid &id)
{
    StepEdit &edit = steps[id];
    if (edit.whole)
        return;
    edit = StepEdit{std::nullopt, {}, true};
}

// Turns part edits into a whole entry holding the full step to restore. A step added here and then
// removed keeps its entry without an earlier step, so undoing does not bring it back.
void EditedParts::noteRemoved(const OutreachSequenceItem &was)
{
    StepEdit &edit = steps[was.id];
    if (edit.whole)
        return;
    if (!edit.before)
        edit.before = was;
    // What this screen did not edit of the step stood as it stands now.
    for (const StepPart &part : ProfileMerge::stepParts({&*edit.before, &was})) {
        // Edited parts keep the value from before their first edit, the rest come from the step as
        // it was just before removal. If the title was edited from A to B and the delay later
        // changed from 2 to 4 without being noted, the restored step has title A and delay 4.
        if (!edit.parts.contains(part.attribute))
            part.take(*edit.before, was);
    }
    edit.whole = true;
}

namespace ProfileMerge {

// The block parts come from the blocks of the versions passed in, so a caller has to pass each
// version it compares or copies from; a block held only by a version left out would get no part.
// The attribute names serve as keys in EditedParts, so the same block must give the same name on
// each call.
QList<StepPart> stepParts(std::initializer_list<const OutreachSequenceItem *> versions)
{
    QList<QUuid> blockIds;
    for (const OutreachSequenceItem *version : versions) {
        for (const MessageBlock &block : version->blocks) {
            if (!blockIds.contains(block.id))
                blockIds.append(block.id);
        }
    }
    QList<StepPart> parts;
    for (const QUuid &id : std::as_const(blockIds)) {
        // The id is captured by value because the returned list outlives this loop.
        parts.append(StepPart{QStringLiteral("block ") + UuidText::lower(id),
                              [id](const OutreachSequenceItem &a, const OutreachSequenceItem &b) { return sameBlock(a, b, id); },
                              [id](OutreachSequenceItem &into, const OutreachSequenceItem &from) { takeBlock(into, from, id); }});
    }
    // The order comes after the blocks, so that when parts are taken one after the other, blocks
    // just inserted or removed are already settled before the shared ones are rearranged.
    parts.append(StepPart{QStringLiteral("block_order"), sameBlockOrder, takeBlockOrder});
    parts.append(stepPart<&OutreachSequenceItem::title>("message_title"));
    parts.append(stepPart<&OutreachSequenceItem::delayDays>("delay_days"));
    parts.append(stepPart<&OutreachSequenceItem::sequenceOrder>("sequence_order"));
    return parts;
}

// Gives the working copy as it would stand had the noted edits not been made, while changes that
// were not noted stay in it.
ProfileCopy withoutEdits(const ProfileCopy &working, const EditedParts &edited)
{
    ProfileCopy result = working;
    // Earlier values are put back only into the row of the same user, so one account's texts
    // cannot end up in another's profile.
    if (result.row && edited.rowBefore && result.row->userId == edited.rowBefore->userId) {
        for (const ProfilePart &part : rowParts()) {
            if (edited.columns.contains(part.column))
                part.take(*result.row, *edited.rowBefore);
        }
    }
    result.steps.clear();
    for (const OutreachSequenceItem &step : working.steps) {
        const auto edit = edited.steps.constFind(step.id);
        if (edit == edited.steps.cend()) {
            result.steps.append(step);
            continue;
        }
        // Added here, it goes; removed here and back since, it stands as it did.
        if (edit->whole) {
            if (edit->before)
                result.steps.append(*edit->before);
            continue;
        }
        OutreachSequenceItem kept = step;
        for (const StepPart &part : stepParts({&step, &*edit->before})) {
            if (edit->parts.contains(part.attribute))
                part.take(kept, *edit->before);
        }
        result.steps.append(kept);
    }
    // Steps removed here and still absent were not reached by the loop over the working steps, so
    // they are added back now. Their place in the list comes from the sort that follows.
    for (auto edit = edited.steps.cbegin(); edit != edited.steps.cend(); ++edit) {
        if (edit->whole && edit->before && !working.step(edit.key()))
            result.steps.append(*edit->before);
    }
    result.steps = sorted(result.steps);
    return result;
}

// A member missing from this list is not compared or carried over by the merges; it simply keeps
// the value of the copy they start from. The column is also the key for noted edits, and
// settleTypedNumbers and blankRequiredRefusal look captions up by it and count on finding one, so
// a column renamed or dropped here must change there too.
const QList<ProfilePart> &rowParts()
{
    static const QList<ProfilePart> parts{
        part<&EditableProfile::firstName>("first_name", "First Name"),
        part<&EditableProfile::lastName>("last_name", "Last Name"),
        part<&EditableProfile::email>("email", "Email"),
        part<&EditableProfile::phoneNumber>("phone_number", "Phone Number"),
        part<&EditableProfile::position>("position", "Position"),
        part<&EditableProfile::companyName>("company_name", "Company Name"),
        part<&EditableProfile::companyLocation>("company_location", "Location"),
        part<&EditableProfile::companyDescription>("company_description", "Company Description"),
        part<&EditableProfile::industry>("industry", "Industry"),
        part<&EditableProfile::businessDetails>("business_details", "Business Details"),
        part<&EditableProfile::productDescription>("product_description", "Product Description"),
        part<&EditableProfile::achievements>("achievements", "Achievements"),
        part<&EditableProfile::competition>("competition", "Competition"),
        part<&EditableProfile::competitiveAdvantage>("competitive_advantage", "Competitive Advantage"),
        part<&EditableProfile::fundingType>("funding_type", "Funding Type"),
        part<&EditableProfile::fundingAmount>("funding_amount", "Funding Amount"),
        part<&EditableProfile::fundUse>("fund_use", "Fund Use"),
        part<&EditableProfile::pastFunding>("past_funding", "Past Funding"),
        part<&EditableProfile::billboard>("billboard", "Billboard Message"),
        part<&EditableProfile::linkedinConnectionRequestTemplate>("linkedin_connection_request_template", "Connection Request message"),
        part<&EditableProfile::linkedinColdOutreachTemplate>("linkedin_cold_outreach_template", "Cold Outreach message"),
        part<&EditableProfile::batchSize>("batch_size", "Profiles per Batch"),
        part<&EditableProfile::dailyLimit>("daily_limit", "Daily Profile Limit"),
        part<&EditableProfile::dailyConnectionLimit>("daily_connection_limit", "Daily Connection Request Limit"),
        part<&EditableProfile::myLinkedInProfileLink>("linkedin_profile_url", "LinkedIn Profile Link"),
        part<&EditableProfile::inboxDraftContext>("inbox_draft_context", "Additional Context for AI Drafts"),
        part<&EditableProfile::daysInboxToProcess>("days_inbox_to_process", "Days of Inbox History to Process"),
        part<&EditableProfile::knowledgeBaseQABlocks>("knowledge_base_qa", "Knowledge Base"),
        part<&EditableProfile::hideBrowserProcessing>("hide_browser_processing", "Hide Browser Processing"),
    };
    return parts;
}

// Both results start as the loaded copy, and only open edits are put back on top. Without a row in
// all three copies, the loaded row is taken as it is.
Rebased underEdits(const ProfileCopy &base, const ProfileCopy &working, const ProfileCopy &loaded)
{
    Rebased rebased{loaded, loaded};
    if (working.row && base.row && loaded.row) {
        for (const ProfilePart &part : rowParts()) {
            // A part that was not edited, or whose edit the loaded copy already holds, is left at
            // the loaded value in both results and so no longer counts as an edit.
            if (part.same(*working.row, *base.row) || part.same(*working.row, *loaded.row))
                continue;
            part.take(*rebased.working.row, *working.row);
            // The old base value goes along with the edit. With base A, working B and loaded C the
            // results are working B and base A, so a later laidOver against a stored C still sees
            // that both sides changed; a base of C would hide it.
            part.take(*rebased.base.row, *base.row);
        }
    }
    rebased.working.steps.clear();
    rebased.base.steps.clear();
    for (const QUuid &id : idsInOrder({&working.steps, &base.steps, &loaded.steps})) {
        const OutreachSequenceItem *b = base.step(id);
        const OutreachSequenceItem *w = working.step(id);
        const OutreachSequenceItem *l = loaded.step(id);
        if (b && w && l) {
            OutreachSequenceItem newWorking = *l;
            OutreachSequenceItem newBase = *l;
            for (const StepPart &attribute : stepParts({b, w, l})) {
                if (attribute.same(*w, *b) || attribute.same(*w, *l))
                    continue;
                attribute.take(newWorking, *w);
                attribute.take(newBase, *b);
            }
            rebased.working.steps.append(newWorking);
            rebased.base.steps.append(newBase);
            continue;
        }
        // A step that is missing on one side: added, removed, or new in the stored sequence.
        const bool edited = !sameStep(w, b);
        // Null means the step is left out. A step added here stays in working and is absent from
        // base; one removed here stays out of working and is kept in base; one untouched here but
        // gone from the loaded copy disappears from both; one new in the loaded copy enters both.
        const OutreachSequenceItem *keptWorking = edited ? w : l;
        const OutreachSequenceItem *keptBase = edited && !sameStep(w, l) ? b : l;
        if (keptWorking)
            rebased.working.steps.append(*keptWorking);
        if (keptBase)
            rebased.base.steps.append(*keptBase);
    }
    rebased.working.steps = sorted(rebased.working.steps);
    rebased.base.steps = sorted(rebased.base.steps);
    return rebased;
}

// Starts from theirs and takes over the parts that decide gives to mine. keepMine settles all
// conflicts at once, true for mine and false for theirs. Without it the conflicts are listed by
// caption and the result holds mine for them, so the caller should look at the lists before using
// the result.
Merged laidOver(const ProfileCopy &base, const ProfileCopy &mine, const ProfileCopy &theirs, std::optional<bool> keepMine)
{
    Merged merged{theirs, {}};
    const auto decide = [&](Take take, const QString &caption) {
        if (take == Take::Theirs)
            return false;
        if (take == Take::Mine)
            return true;
        if (!keepMine && !merged.conflicts.contains(caption))
            merged.conflicts.append(caption);
        // Several conflicting parts of one step share a caption, so the step is named once in the
        // list.
        return keepMine.value_or(true);
    };
    if (mine.row && base.row && theirs.row) {
        for (const ProfilePart &part : rowParts()) {
            const Take take = resolve(part.same(*mine.row, *base.row), part.same(*theirs.row, *base.row), part.same(*mine.row, *theirs.row));
            if (decide(take, part.caption))
                part.take(*merged.result.row, *mine.row);
        }
    }
    merged.result.steps.clear();
    // A step found only in base was removed on both sides and needs no decision, so base is not
    // part of the id list.
    for (const QUuid &id : idsInOrder({&mine.steps, &theirs.steps})) {
        const OutreachSequenceItem *b = base.step(id);
        const OutreachSequenceItem *m = mine.step(id);
        const OutreachSequenceItem *t = theirs.step(id);
        if (b && m && t) {
            OutreachSequenceItem step = *t;
            for (const StepPart &attribute : stepParts({b, m, t})) {
                const Take take = resolve(attribute.same(*m, *b), attribute.same(*t, *b), attribute.same(*m, *t));
                if (decide(take, stepCaption(*m)))
                    attribute.take(step, *m);
            }
            merged.result.steps.append(step);
            continue;
        }
        const Take take = resolve(sameStep(m, b), sameStep(t, b), sameStep(m, t));
        const OutreachSequenceItem *named = m ? m : t ? t : b;
        // This combination means the step was in base, was edited here and was removed in theirs.
        // It is listed here in addition to conflicts, which decide fills just below.
        if (take == Take::Conflict && m && !t && !keepMine && !merged.deletedElsewhere.contains(stepCaption(*named)))
            merged.deletedElsewhere.append(stepCaption(*named));
        // Either choice may be null, and then the step is left out. If mine removed a step that
        // theirs changed, the unanswered conflict keeps the removal.
        const OutreachSequenceItem *kept = decide(take, stepCaption(*named)) ? m : t;
        if (kept)
            merged.result.steps.append(*kept);
    }
    renumberSharedOrders(merged.result.steps, theirs);
    return merged;
}

// Changes between saved and now win over written without any conflict check; everything else comes
// from written. A title that was A in saved and is AB in now ends as AB, whatever written holds.
ProfileCopy keepTypedSince(const ProfileCopy &saved, const ProfileCopy &now, const ProfileCopy &written)
{
    ProfileCopy kept = written;
    if (now.row && saved.row && kept.row) {
        for (const ProfilePart &part : rowParts()) {
            if (!part.same(*now.row, *saved.row))
                part.take(*kept.row, *now.row);
        }
    }
    kept.steps.clear();
    for (const QUuid &id : idsInOrder({&now.steps, &written.steps})) {
        const OutreachSequenceItem *s = saved.step(id);
        const OutreachSequenceItem *n = now.step(id);
        const OutreachSequenceItem *w = written.step(id);
        if (s && n && w) {
            OutreachSequenceItem step = *w;
            for (const StepPart &attribute : stepParts({s, n, w})) {
                if (!attribute.same(*n, *s))
                    attribute.take(step, *n);
            }
            kept.steps.append(step);
            continue;
        }
        // A step unchanged since saved follows written, even if that means it is gone. Otherwise
        // now decides: a step added since is kept, and one removed since stays out although
        // written still has it.
        const OutreachSequenceItem *chosen = sameStep(n, s) ? w : n;
        if (chosen)
            kept.steps.append(*chosen);
    }
    kept.steps = sorted(kept.steps);
    return kept;
}

// Rewrites changed number texts in mine to the form TypedNumber gives and returns the first
// refusal, or an empty string when there is none. On a refusal the fields earlier in the table may
// already be rewritten, while the refused one and those after it keep their typed text.
QString settleTypedNumbers(EditableProfile &mine, const EditableProfile &base)
{
    struct NumberField
    {
        QString EditableProfile::*member;
        const char *column;
        bool amount;
    };
    static const NumberField fields[] = {
        {&EditableProfile::fundingAmount, "funding_amount", true},
        {&EditableProfile::batchSize, "batch_size", false},
        {&EditableProfile::dailyLimit, "daily_limit", false},
        {&EditableProfile::dailyConnectionLimit, "daily_connection_limit", false},
        {&EditableProfile::daysInboxToProcess, "days_inbox_to_process", false},
    };
    for (const NumberField &field : fields) {
        QString &text = mine.*field.member;
        // Only fields that differ from base are read, so an old stored text that would be refused
        // does not block an edit elsewhere.
        if (text == base.*field.member)
            continue;
        const TypedNumber reading = field.amount ? TypedNumber::amount(text) : TypedNumber::count(text, 1);
        if (reading.value) {
            text = field.amount ? TypedNumber::amountText(*reading.value) : QString::number(*reading.value);
            continue;
        }
        // A reading with neither a value nor a refusal leaves the text as typed.
        if (!reading.isRefused())
            continue;
        const auto caption = std::find_if(rowParts().cbegin(), rowParts().cend(),
                                          [&field](const ProfilePart &part) { return part.column == QLatin1String(field.column); });
        return QStringLiteral("%1: %2").arg(caption->caption, reading.refusal);
    }
    return {};
}

namespace {

// The member finds the text and the column finds the caption in rowParts, so the two must name the
// same field.
struct RequiredField
{
    QString EditableProfile::*member;
    const char *column;
};

// The fields the onboarding asks for, which a founder's profile always holds.
const QList<RequiredField> &requiredFields()
{
    static const QList<RequiredField> fields{
        {&EditableProfile::firstName, "first_name"},        {&EditableProfile::lastName, "last_name"},
        {&EditableProfile::companyName, "company_name"},    {&EditableProfile::companyLocation, "company_location"},
        {&EditableProfile::industry, "industry"},           {&EditableProfile::companyDescription, "company_description"},
    };
    return fields;
}

} // namespace

// Text of only whitespace counts as blank: "  " for firstName gives "First Name is required." A
// field outside requiredFields is not refused, whatever its text.
QString blankRequiredRefusal(QString EditableProfile::*field, const QString &text)
{
    if (!text.trimmed().isEmpty())
        return {};
    for (const RequiredField &required : requiredFields()) {
        if (required.member != field)
            continue;
        const auto part = std::find_if(rowParts().cbegin(), rowParts().cend(),
                                       [&required](const ProfilePart &candidate) { return candidate.column == QLatin1String(required.column); });
        return QStringLiteral("%1 is required.").arg(part->caption);
    }
    return {};
}

QString emptiedRequiredRefusal(const EditableProfile &mine, const EditableProfile &base)
{
    for (const RequiredField &required : requiredFields()) {
        // A required field that was already blank in base and is still the same passes, so an
        // incomplete profile can still be edited in other places. Emptying a filled field is what
        // gets refused.
        if (mine.*required.member == base.*required.member)
            continue;
        const QString refusal = blankRequiredRefusal(required.member, mine.*required.member);
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

} // namespace ProfileMerge
