"""Drafts the founder's reply for one LinkedIn conversation.

Usage: inbox_draft_message_creator.py <user id> <chat id> [--force-regenerate]
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_ACCESS_TOKEN, SUPABASE_REFRESH_TOKEN, USER_ID,
OPENAI_API_KEY and OPENAI_BASE_URL (optional). It works on the conversation as stored in the
backend, so it needs no source folder.
An existing draft is kept unless --force-regenerate is given, which replaces its text.
"""

from __future__ import annotations

from dorizozo_automation.backend import eq
from dorizozo_automation.inbox import Inbox, Owner, partner_name, transcript
from dorizozo_automation.protocol import Protocol, message_field
from dorizozo_automation.runs import (EXPECTED_FAILURES, Outcome, RunContext, RunSummary, prepare_context,
                                      report_chat, run_script)
from dorizozo_automation.settings import ACCESS_TOKEN_FIRST

FORCE_FLAG = "--force-regenerate"


def create_draft(context: RunContext, chat_id: str, force: bool) -> Outcome:
    inbox = Inbox(context.backend, context.user)
    if not inbox.thread_exists(chat_id):
        return Outcome.error("the conversation was not found")
    has_draft = bool(context.backend.select("message_drafts", "id",
                                            [eq("chat_id", chat_id), eq("user_id", context.user)], limit=1))
    if has_draft and not force:
        context.out.line(f"A draft already exists for conversation {chat_id} ({FORCE_FLAG} replaces it)")
        return Outcome.skipped("a draft already exists")
    messages = inbox.messages(chat_id)
    if not messages:
        return Outcome.error("the conversation has no messages")
    owner = Owner(context.founder, context.source.account() if context.source else {})
    partner = partner_name(inbox.partners(chat_id, owner))
    text = context.writer.inbox_reply(context.founder, partner, transcript(messages, partner))
    inbox.save_draft(chat_id, text, context.writer.author)
    context.out.line(f"Drafted a reply to {partner}")
    return Outcome.complete()


def main(argv: list[str]) -> int:
    out = Protocol()
    flags = [arg for arg in argv if arg.startswith("--")]
    positional = [arg for arg in argv if not arg.startswith("--")]
    if len(positional) != 2 or any(flag != FORCE_FLAG for flag in flags) or not positional[1].strip():
        out.progress("ERROR", message_field(f"Expected the user id, the chat id and optionally {FORCE_FLAG}"))
        return 2
    chat_id = positional[1].strip()
    try:
        context = prepare_context(out, ACCESS_TOKEN_FIRST, needs_source=False, user_argument=positional[0])
    except EXPECTED_FAILURES as problem:
        out.progress("ERROR", message_field(problem))
        return 1
    out.progress("START", 1)
    try:
        outcome = create_draft(context, chat_id, FORCE_FLAG in flags)
    except EXPECTED_FAILURES as problem:
        outcome = Outcome.error(str(problem))
    summary = RunSummary(item_key="chat_id")
    summary.add(chat_id, outcome)
    report_chat(out, chat_id, outcome)
    out.progress("FINISHED")
    out.summary(summary.as_dict())
    out.final_signal()
    return 0 if summary.succeeded() else 1


if __name__ == "__main__":
    run_script(main)
