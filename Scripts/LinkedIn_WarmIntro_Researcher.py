"""Finds the mutual connections through which the founder could be introduced to investors.

Usage: LinkedIn_WarmIntro_Researcher.py '[{"linkedin_url": "https://www.linkedin.com/in/..."}]'
Environment: SUPABASE_URL, SUPABASE_KEY, SUPABASE_AUTH_TOKEN, USER_ID, DORIZOZO_LINKEDIN_SOURCE.
Each connection becomes a mutual_connections row; the investor's linkedin_profiles row lists
their ids in warm_connections_all. The run always ends with PROCESS_COMPLETE_FINAL_SIGNAL,
the outreach board's sign that the research is over.
"""

from __future__ import annotations

import uuid
from typing import Any

from dorizozo_automation.backend import eq
from dorizozo_automation.profiles import page_text
from dorizozo_automation.protocol import Cause
from dorizozo_automation.runs import LinkListScript, Outcome, RunContext, run_script
from dorizozo_automation.source import profile_slug


def connection_id(slug: str) -> str:
    """One id per person, the same whichever investor the person was found through."""
    return str(uuid.uuid5(uuid.NAMESPACE_URL, f"https://www.linkedin.com/in/{slug}"))


class WarmIntroResearch(LinkListScript):
    pause_seconds = 2.0

    def process(self, context: RunContext, link: str) -> Outcome:
        slug = profile_slug(link)
        if slug is None:
            return Outcome.error("Not a LinkedIn profile link", Cause.NOT_A_PROFILE_LINK)
        people = context.source.mutual_connections(link) if context.source else None
        if people is None:
            if context.source is None or context.source.profile(link) is None:
                return Outcome.error(f"Profile {slug} is not in the LinkedIn source folder", Cause.PROFILE_NOT_IN_SOURCE)
            people = []
        investors = context.backend.select("linkedin_profiles", "id",
                                           [eq("user_id", context.user), eq("profile_url", link)], limit=1)
        if not investors:
            return Outcome.error("This investor has not been researched yet", Cause.NOT_RESEARCHED)
        rows = self._connection_rows(context.user, link, people)
        self._store_new_connections(context, link, rows)
        context.backend.update("linkedin_profiles",
                               {"warm_connections_all": [row["profile_id"] for row in rows]},
                               [eq("id", investors[0]["id"]), eq("user_id", context.user)])
        self.out.line(f"Found {len(rows)} mutual connections with {slug}")
        return Outcome.complete()

    def _connection_rows(self, user: str, link: str, people: list[dict[str, Any]]) -> list[dict[str, Any]]:
        rows: dict[str, dict[str, Any]] = {}
        for person in people:
            person_link = page_text(person, "profile_url") or ""
            person_slug = profile_slug(person_link)
            if person_slug is None:
                self.out.line(f"Left out a mutual connection without a LinkedIn profile link ({page_text(person, 'name') or 'no name'})")
                continue
            rows.setdefault(person_slug, {
                "user_id": user, "profile_id": connection_id(person_slug),
                "name": page_text(person, "name") or person_slug,
                "position": page_text(person, "position"), "profile_url": person_link,
                "image_url": page_text(person, "image_url"), "image_bucket_url": None,
                "extracted_by_url": link, "contact": False, "contact_status": ""})
        return list(rows.values())

    @staticmethod
    def _store_new_connections(context: RunContext, link: str, rows: list[dict[str, Any]]) -> None:
        """Adds the connections not stored yet; stored ones keep the founder's marks."""
        stored = context.backend.select("mutual_connections", "profile_id",
                                        [eq("user_id", context.user), eq("extracted_by_url", link)])
        known = {str(row.get("profile_id", "")).lower() for row in stored}
        new_rows = [row for row in rows if row["profile_id"] not in known]
        if new_rows:
            context.backend.insert("mutual_connections", new_rows)

    def finish(self, completed: bool) -> None:
        super().finish(completed)
        self.out.final_signal()


def main(argv: list[str]) -> int:
    return WarmIntroResearch(argv).run()


if __name__ == "__main__":
    run_script(main)
