"""Rewrites the LinkedIn messages of the founder's researched investors from the outreach sequence.

Usage: message_generator.py <onboarding profile id> <user id>
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_AUTH_TOKEN, USER_ID, OPENAI_API_KEY and
OPENAI_BASE_URL (optional). It reads no LinkedIn page, so it needs no source folder.
The first two steps of the outreach sequence (else the founder's two templates) give the
connection-request and cold-outreach messages of every investor that is not archived.
"""

from __future__ import annotations

import uuid
from typing import Any

from dorizozo_automation.backend import eq
from dorizozo_automation.profiles import NOT_FOUND_MARK
from dorizozo_automation.protocol import Protocol, message_field
from dorizozo_automation.runs import (EXPECTED_FAILURES, Outcome, RunContext, RunSummary, prepare_context,
                                      run_script)
from dorizozo_automation.settings import AUTH_TOKEN_FIRST
from dorizozo_automation.writing import (CONNECTION_NOTE_LIMIT, DEFAULT_COLD_OUTREACH_TEMPLATE,
                                         DEFAULT_CONNECTION_TEMPLATE, template_text)

INVESTOR_COLUMNS = "id,profile_url,name,company,headline,current_position,location,summary,experiences,archived"


def sequence_templates(context: RunContext, founder: dict[str, Any]) -> tuple[str, str]:
    """The connection-request and cold-outreach templates, first from the sequence's first two steps."""
    steps = context.backend.select("outreach_sequences", "sequence_order,message_blocks",
                                   [eq("user_id", context.user)], order="sequence_order.asc")
    texts = [template_text(step.get("message_blocks")) for step in steps[:2]]
    texts += [""] * (2 - len(texts))
    connection = (texts[0] or template_text(founder.get("linkedin_connection_request_template"))
                  or DEFAULT_CONNECTION_TEMPLATE)
    cold = (texts[1] or template_text(founder.get("linkedin_cold_outreach_template"))
            or DEFAULT_COLD_OUTREACH_TEMPLATE)
    return connection, cold


def active_investors(context: RunContext) -> list[dict[str, Any]]:
    rows = context.backend.select_all("linkedin_profiles", INVESTOR_COLUMNS, [eq("user_id", context.user)])
    return [row for row in rows if row.get("archived") is not True
            and NOT_FOUND_MARK not in str(row.get("name") or "")]


def regenerate(context: RunContext, investor: dict[str, Any], templates: tuple[str, str]) -> Outcome:
    writer, founder = context.writer, context.founder
    try:
        values = {"linkedin_connection_request": writer.outreach_message(templates[0], founder, investor,
                                                                         CONNECTION_NOTE_LIMIT),
                  "linkedin_coldoutreach": writer.outreach_message(templates[1], founder, investor)}
        context.backend.update("linkedin_profiles", values, [eq("id", investor["id"]), eq("user_id", context.user)])
    except EXPECTED_FAILURES as problem:
        return Outcome.error(str(problem))
    return Outcome.complete()


def main(argv: list[str]) -> int:
    out = Protocol()
    if len(argv) != 2 or not all(_is_uuid(value) for value in argv):
        out.progress("ERROR", message_field("Expected two arguments - the profile id and the user id"))
        return 2
    profile_id = str(uuid.UUID(argv[0]))
    try:
        context = prepare_context(out, AUTH_TOKEN_FIRST, needs_source=False, user_argument=argv[1])
        founders = context.backend.select("onboarding_profiles", "*",
                                          [eq("id", profile_id), eq("user_id", context.user)], limit=1)
        if not founders:
            out.progress("ERROR", message_field("The founder profile was not found"))
            return 1
        founder = founders[0]
        context.founder = founder
        templates = sequence_templates(context, founder)
        investors = active_investors(context)
    except EXPECTED_FAILURES as problem:
        out.progress("ERROR", message_field(problem))
        return 1
    out.progress("START", len(investors))
    summary = RunSummary()
    for index, investor in enumerate(investors, start=1):
        name = investor.get("name") or investor.get("profile_url") or "investor"
        out.progress("PROFILE", index, len(investors), message_field(name))
        outcome = regenerate(context, investor, templates)
        summary.add(str(investor.get("profile_url") or ""), outcome)
        if outcome.status == "error":
            out.progress("ERROR", message_field(f"Messages for {name} not written ({outcome.detail})"))
    out.progress("FINISHED")
    out.summary(summary.as_dict())
    return 0 if summary.successful or not investors else 1


def _is_uuid(text: str) -> bool:
    try:
        uuid.UUID(text)
    except ValueError:
        return False
    return True


if __name__ == "__main__":
    run_script(main)
