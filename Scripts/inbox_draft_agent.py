"""Collects the founder's LinkedIn conversations and drafts replies to those awaiting one.

Usage: inbox_draft_agent.py <user id> [--collect-messages]
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_ACCESS_TOKEN, SUPABASE_REFRESH_TOKEN, USER_ID,
DORIZOZO_LINKEDIN_SOURCE (needed with --collect-messages), OPENAI_API_KEY and OPENAI_BASE_URL
(optional).
With --collect-messages the conversations of the source folder's inbox (within the founder's
"days_inbox_to_process") are first written to chat_threads, chat_participants and messages.
Then every conversation whose last message came from the partner, and that has neither a
draft nor an unsent scheduled message, gets a draft in message_drafts.
"""

from __future__ import annotations

from dorizozo_automation.inbox import (PARTNER_SIDE, Inbox, Owner, inbox_days, last_sent_at,
                                       partner_name, transcript, within_days)
from dorizozo_automation.protocol import Protocol, message_field
from dorizozo_automation.runs import (EXPECTED_FAILURES, Outcome, RunContext, RunSummary, prepare_context,
                                      report_chat, run_script)
from dorizozo_automation.settings import ACCESS_TOKEN_FIRST
from dorizozo_automation.source import parse_time

COLLECT_FLAG = "--collect-messages"


def collect(context: RunContext, inbox: Inbox, days: int) -> None:
    out = context.out
    problems: list[str] = []
    conversations = [c for c in context.source.conversations(problems) if within_days(last_sent_at(c), days)]
    for problem in problems:
        out.progress("ERROR", message_field(f"{problem} - skipped"))
    out.progress("STEP", 1, 2, f"Collecting {len(conversations)} LinkedIn conversations")
    added = sum(inbox.store_conversation(conversation) for conversation in conversations)
    out.line(f"Collected {len(conversations)} conversations with {added} new messages")


def draft_reply(context: RunContext, inbox: Inbox, owner: Owner, chat_id: str) -> Outcome:
    messages = inbox.messages(chat_id)
    if not messages:
        return Outcome.skipped("no messages")
    if messages[-1].get("sender_side") != PARTNER_SIDE:
        return Outcome.skipped("the last message is the founder's")
    partner = partner_name(inbox.partners(chat_id, owner))
    text = context.writer.inbox_reply(context.founder, partner, transcript(messages, partner))
    inbox.save_draft(chat_id, text, context.writer.author)
    context.out.line(f"Drafted a reply to {partner}")
    return Outcome.complete()


def run(context: RunContext, collect_messages: bool) -> RunSummary:
    out = context.out
    inbox = Inbox(context.backend, context.user)
    days = inbox_days(context.founder)
    if collect_messages:
        collect(context, inbox, days)
    busy = inbox.chats_with_drafts() | inbox.chats_with_unsent_messages()
    threads = [row for row in inbox.threads() if str(row["id"]) not in busy
               and within_days(parse_time(row.get("last_message_sent_at")), days)]
    out.progress("START", len(threads))
    out.progress("STEP", 2, 2, f"Drafting replies for {len(threads)} conversations")
    owner = Owner(context.founder, context.source.account() if context.source else {})
    summary = RunSummary(item_key="chat_id")
    for row in threads:
        chat_id = str(row["id"])
        try:
            outcome = draft_reply(context, inbox, owner, chat_id)
        except EXPECTED_FAILURES as problem:
            outcome = Outcome.error(str(problem))
        summary.add(chat_id, outcome)
        report_chat(out, chat_id, outcome)
    return summary


def main(argv: list[str]) -> int:
    out = Protocol()
    flags = [arg for arg in argv if arg.startswith("--")]
    positional = [arg for arg in argv if not arg.startswith("--")]
    if len(positional) != 1 or any(flag != COLLECT_FLAG for flag in flags):
        out.progress("ERROR", message_field(f"Expected the user id and optionally {COLLECT_FLAG}"))
        return 2
    try:
        context = prepare_context(out, ACCESS_TOKEN_FIRST, needs_source=COLLECT_FLAG in flags,
                                  user_argument=positional[0])
        summary = run(context, COLLECT_FLAG in flags)
    except EXPECTED_FAILURES as problem:
        out.progress("ERROR", message_field(problem))
        return 1
    out.progress("FINISHED")
    out.summary(summary.as_dict())
    out.final_signal()
    return 0 if summary.succeeded() else 1


if __name__ == "__main__":
    run_script(main)
