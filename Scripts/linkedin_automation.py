"""Researches LinkedIn profiles and stores them, scored and with outreach messages, in linkedin_profiles.

Usage: linkedin_automation.py '[{"id": "...", "linkedin_url": "https://www.linkedin.com/in/..."}]'
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_AUTH_TOKEN, USER_ID, DORIZOZO_LINKEDIN_SOURCE,
OPENAI_API_KEY and OPENAI_BASE_URL (optional).
"""

from __future__ import annotations

from typing import Any

from dorizozo_automation.profiles import (not_found_row, page_text, researched_row,
                                          save_researched_profile)
from dorizozo_automation.protocol import Cause
from dorizozo_automation.runs import LinkListScript, Outcome, RunContext, StopRequest, run_script
from dorizozo_automation.source import profile_slug
from dorizozo_automation.writing import (CONNECTION_NOTE_LIMIT, DEFAULT_COLD_OUTREACH_TEMPLATE,
                                         DEFAULT_CONNECTION_TEMPLATE, template_text)

COMPLETION_TEXT = "Successfully completed automation steps."
START_TEXT = "Starting AI Dorizozo"
SAVED_TEXT = "Successfully saved profile to Supabase"


class ProfileResearch(LinkListScript):
    pause_seconds = 2.0

    def __init__(self, argv: list[str]) -> None:
        super().__init__(argv)
        # A Stop ends the run after the profile in hand is saved and reported, so that the app
        # counts every profile that was researched.
        self.stop = StopRequest()

    def run(self) -> int:
        self.out.line(START_TEXT)
        return super().run()

    def stop_requested(self) -> bool:
        return self.stop.requested

    def on_ready(self, context: RunContext) -> None:
        account = context.source.account() if context.source else {}
        name = page_text(account, "name")
        self.out.line(f"LinkedIn session ready{' for ' + name if name else ''}")
        self.out.progress("LOGIN_CONFIRMED")

    def process(self, context: RunContext, link: str) -> Outcome:
        slug = profile_slug(link)
        if slug is None:
            return Outcome.error("Not a LinkedIn profile link", Cause.NOT_A_PROFILE_LINK)
        self.out.line(f"Opening LinkedIn profile {slug}")
        self.out.progress("SCRAPING", self.current, self.total)
        page = context.source.profile(link) if context.source else None
        if page is None:
            return Outcome.error(f"Profile {slug} is not in the LinkedIn source folder", Cause.PROFILE_NOT_IN_SOURCE)
        if page.get("profile_not_found") is True:
            save_researched_profile(context.backend, context.user, not_found_row(link, page, slug))
            self.out.line(SAVED_TEXT)
            self.out.line(f"Profile {slug} no longer exists on LinkedIn")
            return Outcome.complete()
        row = researched_row(link, page)
        row.update(self._assessment(context, page))
        save_researched_profile(context.backend, context.user, row)
        self.out.line(SAVED_TEXT)
        self.out.line(f"Saved research for {row['name'] or slug}")
        return Outcome.complete()

    def _assessment(self, context: RunContext, page: dict[str, Any]) -> dict[str, Any]:
        founder = context.founder
        writer = context.writer
        assessment = writer.assess(founder, page)
        connection = template_text(founder.get("linkedin_connection_request_template")) or DEFAULT_CONNECTION_TEMPLATE
        cold = template_text(founder.get("linkedin_cold_outreach_template")) or DEFAULT_COLD_OUTREACH_TEMPLATE
        return {"final_similarity_score": assessment.score,
                "reason": assessment.reason,
                "short_reason": assessment.short_reason,
                "linkedin_connection_request": writer.outreach_message(connection, founder, page,
                                                                       CONNECTION_NOTE_LIMIT),
                "linkedin_coldoutreach": writer.outreach_message(cold, founder, page)}

    def finish(self, completed: bool) -> None:
        if completed:
            self.out.progress("ALL_COMPLETE")
            if self.summary.as_dict()["total_successful"] > 0:
                self.out.progress("REDIRECT", "INVESTOR_TABLE")
            self.out.progress("FINISHED")
            if self.succeeded():
                self.out.line(COMPLETION_TEXT)
        super().finish(completed)


def main(argv: list[str]) -> int:
    return ProfileResearch(argv).run()


if __name__ == "__main__":
    run_script(main)
