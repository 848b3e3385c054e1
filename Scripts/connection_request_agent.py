"""Sends LinkedIn connection requests, with the researched note, to a list of investors.

Usage: connection_request_agent.py '[{"linkedin_url": "https://www.linkedin.com/in/..."}]'
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_AUTH_TOKEN, USER_ID, DORIZOZO_LINKEDIN_SOURCE.
What would be sent is appended to sent/connection_requests.jsonl of the source folder, and
the investor's outreach_status becomes "connection request sent"; an investor still in the
board's "ToBeContacted" column (the "contacted" column) moves to "Contacted". The run's end
line carries the summary with "success", and "error" saying why when no request went out.
"""

from __future__ import annotations

import json
from typing import Any

from dorizozo_automation.backend import BackendError, eq
from dorizozo_automation.protocol import Cause, json_line
from dorizozo_automation.runs import LinkListScript, Outcome, RunContext, run_script
from dorizozo_automation.source import profile_slug

SENT_STATUS = "connection request sent"
WAITING_BOARD_COLUMN = "ToBeContacted"
CONTACTED_BOARD_COLUMN = "Contacted"
COMPLETION_TEXT = "Connection requests completed successfully"


def message_text(stored: Any) -> str:
    """A stored message column: plain text, or a JSON object whose "full_text" holds the text."""
    if not isinstance(stored, str):
        return ""
    try:
        value = json.loads(stored)
    except ValueError:
        return stored.strip()
    if isinstance(value, dict) and isinstance(value.get("full_text"), str):
        return value["full_text"].strip()
    return stored.strip()


def sent_columns(investor: dict[str, Any]) -> dict[str, str]:
    """The columns a sent request changes: the outreach status, and the board column of an
    investor who was still waiting there (one further along the board stays where it is)."""
    columns = {"outreach_status": SENT_STATUS}
    board_column = investor.get("contacted")
    # The board shows a row without a text here in the waiting column too.
    if not isinstance(board_column, str) or board_column == WAITING_BOARD_COLUMN:
        columns["contacted"] = CONTACTED_BOARD_COLUMN
    return columns


class ConnectionRequests(LinkListScript):
    pause_seconds = 3.0

    def process(self, context: RunContext, link: str) -> Outcome:
        slug = profile_slug(link)
        if slug is None:
            return Outcome.error("Not a LinkedIn profile link", Cause.NOT_A_PROFILE_LINK)
        page = context.source.profile(link) if context.source else None
        if page is None:
            return Outcome.error(f"Profile {slug} is not in the LinkedIn source folder", Cause.PROFILE_NOT_IN_SOURCE)
        if page.get("profile_not_found") is True:
            return Outcome.error(f"Profile {slug} no longer exists")
        if page.get("connection_degree") == 1:
            return Outcome.skipped("already connected")
        rows = context.backend.select(
            "linkedin_profiles", "id,name,linkedin_connection_request,outreach_status,contacted",
            [eq("user_id", context.user), eq("profile_url", link)], limit=1)
        if not rows:
            return Outcome.error("This investor has not been researched yet", Cause.NOT_RESEARCHED)
        investor = rows[0]
        if str(investor.get("outreach_status") or "").lower() == SENT_STATUS:
            return Outcome.skipped("connection request already sent")
        note = message_text(investor.get("linkedin_connection_request"))
        context.source.record_sent("connection_requests", {
            "profile_url": link, "slug": slug, "name": investor.get("name") or page.get("name"),
            "note": note, "user_id": context.user})
        self.out.line(f"Connection request sent to {investor.get('name') or slug}")
        try:
            context.backend.update("linkedin_profiles", sent_columns(investor),
                                   [eq("id", investor["id"]), eq("user_id", context.user)])
        except BackendError as problem:
            return Outcome.error(f"Request sent but its status was not saved - {problem}")
        return Outcome.complete()

    def finish(self, completed: bool) -> None:
        if self.succeeded():
            self.out.progress("ALL_PROFILES_PROCESSED")
            self.out.line(COMPLETION_TEXT)
        else:
            self.out.progress("ALL_PROFILES_FAILED")
        super().finish(completed)
        # The screens take this line, and only this line, as the end of the run.
        self.out.progress("OUTREACH_ALL_COMPLETE", json_line(self.end_report(completed)))

    def end_report(self, completed: bool) -> dict[str, Any]:
        """The summary with "success", and with the reason in words when no request went out."""
        report = self.summary.as_dict()
        report["success"] = completed and self.succeeded()
        if not report["success"]:
            report["error"] = self.summary.failure_reason()
        return report


def main(argv: list[str]) -> int:
    return ConnectionRequests(argv).run()


if __name__ == "__main__":
    run_script(main)
