"""Sends the founder's approved LinkedIn messages.

Usage: inbox_send_agent.py <user id>
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_ACCESS_TOKEN, SUPABASE_REFRESH_TOKEN, USER_ID,
DORIZOZO_LINKEDIN_SOURCE.
Every unsent row of scheduled_messages whose send time has come is claimed (marked sent where
it was still unsent), appended to sent/messages.jsonl of the source folder and added to the
conversation's messages; a claim that fails to append is given back. A message another run
claimed first is skipped, so a repeated run sends nothing twice. SIGTERM ends the run after the
message in hand. A message whose conversation is not in the source folder stays unsent.
"""

from __future__ import annotations

from datetime import datetime, timezone
from typing import Any

from dorizozo_automation.backend import eq
from dorizozo_automation.inbox import Inbox, Owner
from dorizozo_automation.protocol import Protocol, message_field
from dorizozo_automation.runs import (EXPECTED_FAILURES, Outcome, RunContext, RunSummary, StopRequest,
                                      prepare_context, report_chat, run_script)
from dorizozo_automation.settings import ACCESS_TOKEN_FIRST, pause
from dorizozo_automation.source import SourceError, parse_time

PAUSE_SECONDS = 3.0


def due_messages(context: RunContext) -> list[dict[str, Any]]:
    """Unsent messages whose send time has come (a missing or unreadable time counts as due)."""
    rows = context.backend.select_all("scheduled_messages", "id,chat_id,draft_text,scheduled_send_time",
                                      [eq("user_id", context.user), eq("is_sent", False)])
    now = datetime.now(timezone.utc)
    return [row for row in rows if (parse_time(row.get("scheduled_send_time")) or now) <= now]


def send(context: RunContext, inbox: Inbox, owner: Owner, message: dict[str, Any]) -> Outcome:
    chat_id = str(message.get("chat_id") or "")
    text = str(message.get("draft_text") or "").strip()
    if not text:
        return Outcome.error("the scheduled message is empty")
    if context.source.conversation(chat_id) is None:
        return Outcome.error("the conversation is not in the LinkedIn source folder")
    recipients = inbox.partners(chat_id, owner)
    scope = [eq("id", message["id"]), eq("user_id", context.user)]
    if not context.backend.update("scheduled_messages", {"is_sent": True}, [*scope, eq("is_sent", False)]):
        return Outcome.skipped("already sent by another run")
    try:
        context.source.record_sent("messages", {
            "chat_id": chat_id, "scheduled_message_id": message["id"], "text": text,
            "recipients": recipients, "user_id": context.user})
    except SourceError:
        context.backend.update("scheduled_messages", {"is_sent": False}, scope)
        raise
    inbox.add_sent_message(chat_id, text)
    context.out.line(f"Sent the scheduled message of conversation {chat_id}")
    return Outcome.complete()


def run(context: RunContext, stop: StopRequest) -> RunSummary:
    inbox = Inbox(context.backend, context.user)
    owner = Owner(context.founder, context.source.account())
    messages = due_messages(context)
    context.out.progress("START", len(messages))
    summary = RunSummary(item_key="chat_id")
    for index, message in enumerate(messages):
        if index:
            pause(PAUSE_SECONDS)
        if stop.requested:
            context.out.line(f"Stopped; {len(messages) - index} message(s) stay scheduled for the next run")
            break
        chat_id = str(message.get("chat_id") or "")
        try:
            outcome = send(context, inbox, owner, message)
        except EXPECTED_FAILURES as problem:
            outcome = Outcome.error(str(problem))
        summary.add(chat_id, outcome)
        report_chat(context.out, chat_id, outcome)
    return summary


def main(argv: list[str]) -> int:
    out = Protocol()
    stop = StopRequest()
    if len(argv) != 1:
        out.progress("ERROR", message_field("Expected one argument - the user id"))
        return 2
    try:
        context = prepare_context(out, ACCESS_TOKEN_FIRST, needs_source=True, user_argument=argv[0])
        summary = run(context, stop)
    except EXPECTED_FAILURES as problem:
        out.progress("ERROR", message_field(problem))
        return 1
    out.progress("FINISHED")
    out.summary(summary.as_dict())
    out.final_signal()
    return 0 if summary.succeeded() else 1


if __name__ == "__main__":
    run_script(main)
