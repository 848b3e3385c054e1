"""Asks mutual connections for warm introductions to the investors they know.

Usage: Send_Warm_Intro_Request.py '[{"linkedin_url": "<mutual connection's profile link>"}]'
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_AUTH_TOKEN, USER_ID, DORIZOZO_LINKEDIN_SOURCE,
OPENAI_API_KEY and OPENAI_BASE_URL (optional).
What would be sent is appended to sent/warm_intro_requests.jsonl of the source folder. Every run
that works through its whole list ends with PROCESS_COMPLETE_FINAL_SIGNAL, whether or not a
request went out (each connection's outcome is on its own PROGRESS line); a run that cannot
start its work (bad argument, missing settings) ends without it.
"""

from __future__ import annotations

from dorizozo_automation.backend import BackendError, eq, in_
from dorizozo_automation.profiles import page_text
from dorizozo_automation.protocol import Cause
from dorizozo_automation.runs import LinkListScript, Outcome, RunContext, run_script
from dorizozo_automation.source import profile_slug

REQUESTED_STATUS = "intro request sent"


class WarmIntroRequests(LinkListScript):
    pause_seconds = 3.0

    def process(self, context: RunContext, link: str) -> Outcome:
        slug = profile_slug(link)
        if slug is None:
            return Outcome.error("Not a LinkedIn profile link", Cause.NOT_A_PROFILE_LINK)
        source = context.source
        person = (source.known_connection(link) or source.profile(link)) if source else None
        if person is None:
            return Outcome.error(f"Connection {slug} is not in the LinkedIn source folder", Cause.PROFILE_NOT_IN_SOURCE)
        mutuals = context.backend.select("mutual_connections", "name,extracted_by_url",
                                         [eq("user_id", context.user), eq("profile_url", link)])
        name = page_text(person, "name") or next((m["name"] for m in mutuals if m.get("name")), slug)
        investors = self._investor_names(context, [m["extracted_by_url"] for m in mutuals
                                                   if isinstance(m.get("extracted_by_url"), str)])
        text = context.writer.intro_request(context.founder, name, investors)
        source.record_sent("warm_intro_requests", {
            "profile_url": link, "slug": slug, "name": name, "investors": investors,
            "message": text, "user_id": context.user})
        self.out.line(f"Introduction request sent to {name}")
        try:
            context.backend.update("mutual_connections", {"contact_status": REQUESTED_STATUS},
                                   [eq("user_id", context.user), eq("profile_url", link)])
        except BackendError as problem:
            return Outcome.error(f"Request sent but its status was not saved - {problem}")
        return Outcome.complete()

    @staticmethod
    def _investor_names(context: RunContext, links: list[str]) -> list[str]:
        if not links:
            return []
        rows = context.backend.select("linkedin_profiles", "name,profile_url",
                                      [eq("user_id", context.user), in_("profile_url", sorted(set(links)))])
        return sorted({row["name"] for row in rows if isinstance(row.get("name"), str) and row["name"]})

    def finish(self, completed: bool) -> None:
        super().finish(completed)
        if completed:
            self.out.final_signal()


def main(argv: list[str]) -> int:
    return WarmIntroRequests(argv).run()


if __name__ == "__main__":
    run_script(main)
