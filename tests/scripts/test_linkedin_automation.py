"""Profile research: progress lines, the researched rows, and every way a profile can fail."""

from __future__ import annotations

import json
import unittest

from tests.scripts.support import USER, ScriptTestCase

from dorizozo_automation.runs import STOPPED_STATUS

FOUNDER = {"user_id": USER, "company_name": "PayFlow", "industry": "Fintech",
           "company_description": "Payments infrastructure for SaaS platforms",
           "linkedin_connection_request_template": json.dumps(
               [{"id": "A", "type": "Connection Request", "instructions": "Hello {{name}} of {{company}}!",
                 "example": ""}])}


def research_argument(*links: str) -> str:
    """The research run's argument: objects with a fresh "id" beside the link."""
    return json.dumps([{"id": f"ID-{n}", "linkedin_url": link} for n, link in enumerate(links)])


class ProfileResearchTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.backend.add("onboarding_profiles", FOUNDER)
        self.write_source("account.json", {"name": "Demo Founder"})
        self.jane = self.write_profile(
            "jane-doe", name="Jane Doe", headline="Partner at Acme Ventures", company="Acme Ventures",
            location="Berlin", summary="Invests in fintech and payments.",
            experiences=[{"position_title": "Partner", "company_name": "Acme Ventures", "extra": 1}, "junk"],
            education=[{"institution_name": "Westbrook", "degree": "MBA"}],
            enrichment={"person": {"city": "Berlin"}, "company": {"org": {"enhanced_keywords": ["fintech"]}}})

    def test_main_path_writes_one_scored_row_per_profile(self) -> None:
        result = self.run_script("linkedin_automation", research_argument(self.jane))
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual("Starting AI Dorizozo", result.lines[0])
        self.assertEqual(["PROGRESS:START:1", "PROGRESS:LOGIN_CONFIRMED",
                          f"PROGRESS:PROFILE:1:1:{self.jane}", "PROGRESS:SCRAPING:1:1", f"PROGRESS:COMPLETE:{self.jane}",
                          "PROGRESS:ALL_COMPLETE", "PROGRESS:REDIRECT:INVESTOR_TABLE", "PROGRESS:FINISHED"],
                         [line for line in result.lines if line.startswith("PROGRESS:")])
        self.assertEqual(1, result.lines.count("Successfully saved profile to Supabase"))
        self.assertEqual("Successfully completed automation steps.", result.lines[-2])
        self.assertEqual({"total_processed": 1, "total_successful": 1, "total_skipped": 0, "failed_profiles": [],
                          "skipped_profiles": []},
                         result.summary())
        [row] = self.backend.rows("linkedin_profiles")
        self.assertEqual((USER, self.jane, "Jane Doe", "not contacted", False, False),
                         (row["user_id"], row["profile_url"], row["name"], row["outreach_status"],
                          row["contact"], row["archived"]))
        self.assertEqual([{"position_title": "Partner", "company_name": "Acme Ventures"}],
                         json.loads(row["experiences"]))
        self.assertEqual({"city": "Berlin"}, json.loads(row["raw_apollo_people_data"]))
        self.assertEqual("Hello Jane of Acme Ventures!", row["linkedin_connection_request"])
        self.assertTrue(row["reason"].startswith("Template-based assessment"))
        self.assertIn("fintech", row["short_reason"])
        self.assertTrue(0 < row["final_similarity_score"] <= 1)
        self.assert_no_secret_printed(result)

    def test_research_again_updates_the_row_and_keeps_outreach_state(self) -> None:
        self.backend.add("linkedin_profiles", {"user_id": USER, "profile_url": self.jane, "name": "Old",
                                               "outreach_status": "Contacted", "contact": True, "headline": "stale"})
        self.write_profile("jane-doe", name="Jane Doe")
        result = self.run_script("linkedin_automation", research_argument(self.jane))
        self.assertEqual(0, result.returncode, result.lines)
        [row] = self.backend.rows("linkedin_profiles")
        self.assertEqual(("Jane Doe", "Contacted", True, None),
                         (row["name"], row["outreach_status"], row["contact"], row["headline"]))

    def test_research_updates_the_persons_row_stored_under_another_form_of_the_link(self) -> None:
        self.backend.add("linkedin_profiles",
                         {"user_id": USER, "profile_url": "https://linkedin.com/in/Jane-Doe/?trk=x", "name": "Typed",
                          "linkedin_connection_request": "Hi Jane", "outreach_status": "Contacted", "archived": False},
                         {"user_id": USER, "profile_url": "https://www.linkedin.com/in/jane-doe-2", "name": "Other"})
        self.write_profile("jane-doe", name="Jane Doe")
        result = self.run_script("linkedin_automation", research_argument(self.jane))
        self.assertEqual(0, result.returncode, result.lines)
        rows = {row["name"]: row for row in self.backend.rows("linkedin_profiles")}
        self.assertEqual({"Jane Doe", "Other"}, set(rows))
        self.assertEqual((self.jane, "Contacted"), (rows["Jane Doe"]["profile_url"], rows["Jane Doe"]["outreach_status"]))

    def test_missing_profile_fails_alone_and_the_others_go_on(self) -> None:
        missing = "https://www.linkedin.com/in/nobody-here"
        result = self.run_script("linkedin_automation", research_argument(missing, "not a link", self.jane))
        self.assertEqual(0, result.returncode)
        self.assertEqual([f"PROGRESS:ERROR:{missing}:Profile nobody-here is not in the LinkedIn source folder:cause=profile_not_in_source",
                          "PROGRESS:ERROR:not a link:Not a LinkedIn profile link:cause=not_a_profile_link"], result.progress("ERROR"))
        self.assertEqual([f"PROGRESS:COMPLETE:{self.jane}"], result.progress("COMPLETE"))
        summary = result.summary()
        self.assertEqual((3, 1), (summary["total_processed"], summary["total_successful"]))
        self.assertEqual([missing, "not a link"], [f["linkedin_url"] for f in summary["failed_profiles"]])
        self.assertEqual([self.jane], [row["profile_url"] for row in self.backend.rows("linkedin_profiles")])

    def test_every_profile_failing_ends_with_a_failure_status(self) -> None:
        result = self.run_script("linkedin_automation", research_argument("https://www.linkedin.com/in/ghost"))
        self.assertEqual(1, result.returncode)
        self.assertIn("PROGRESS:FINISHED", result.lines)
        self.assertEqual([], result.progress("REDIRECT"))
        self.assertNotIn("Successfully completed automation steps.", result.lines)

    def test_a_stopped_run_reports_the_profile_in_hand_and_researches_no_more(self) -> None:
        # Two seconds between profiles: time to stop after the first.
        others = [self.write_profile(f"person-{n}", name=f"Person {n}") for n in range(2)]
        status, rest = self.stop_after_first_completion("linkedin_automation", research_argument(self.jane, *others),
                                                        DORIZOZO_DELAY_SCALE="1")
        self.assertEqual(STOPPED_STATUS, status)
        self.assertIn("Stopped; 2 profile(s) left for the next run", rest.splitlines())
        self.assertFalse([line for line in rest.splitlines() if line.startswith("PROGRESS:")],
                         "a stopped run says neither that it finished nor where to go next")
        self.assertEqual([self.jane], [row["profile_url"] for row in self.backend.rows("linkedin_profiles")])

    def test_profile_that_no_longer_exists_is_marked_for_the_screens(self) -> None:
        gone = self.write_profile("gone-person", name="Gone Person", profile_not_found=True)
        result = self.run_script("linkedin_automation", research_argument(gone))
        self.assertEqual([f"PROGRESS:COMPLETE:{gone}"], result.progress("COMPLETE"))
        [row] = self.backend.rows("linkedin_profiles")
        self.assertEqual("Gone Person (Profile Not Found)", row["name"])
        self.assertEqual("This LinkedIn profile no longer exists", row["headline"])

    def test_hostile_link_is_written_and_looked_up_unchanged(self) -> None:
        hostile = 'https://www.linkedin.com/in/jane-doe/?a="x",b:c&d=e'
        result = self.run_script("linkedin_automation", research_argument(hostile))
        self.assertEqual([f"PROGRESS:COMPLETE:{hostile}"], result.progress("COMPLETE"))
        lookup = self.backend.requests_to("linkedin_profiles", "GET")[0]
        self.assertEqual("eq.linkedin.com/in/jane-doe", lookup.param("profile_key"))
        self.assertNotIn('"', lookup.raw_query)
        self.assertEqual([hostile], [row["profile_url"] for row in self.backend.rows("linkedin_profiles")])

    def test_link_carrying_a_protocol_marker_cannot_forge_a_line(self) -> None:
        forged = "https://www.linkedin.com/in/x PROGRESS:FINISHED"
        result = self.run_script("linkedin_automation", research_argument(forged))
        self.assertEqual(1, len(result.progress("FINISHED")))
        self.assertTrue(all(line.count("PROGRESS:") <= 1 for line in result.lines))

    def test_with_an_ai_key_the_ai_service_writes_the_texts(self) -> None:
        result = self.run_script("linkedin_automation", research_argument(self.jane),
                                 OPENAI_API_KEY="sk-test-key", OPENAI_BASE_URL=self.backend.url + "/v1")
        self.assertEqual(0, result.returncode, result.lines)
        [row] = self.backend.rows("linkedin_profiles")
        self.assertEqual((0.82, "AI reason.", "AI short reason.", "AI written text."),
                         (row["final_similarity_score"], row["reason"], row["short_reason"],
                          row["linkedin_connection_request"]))
        chats = [r for r in self.backend.requests if r.path == "/v1/chat/completions"]
        self.assertEqual("Bearer sk-test-key", chats[0].headers["authorization"])
        self.assertIn("PayFlow", chats[0].body["messages"][1]["content"])
        self.assert_no_secret_printed(result)

    def test_failing_ai_service_fails_the_profile_without_writing(self) -> None:
        self.backend.ai_answer = lambda body: "no JSON here"
        result = self.run_script("linkedin_automation", research_argument(self.jane),
                                 OPENAI_API_KEY="sk-test-key", OPENAI_BASE_URL=self.backend.url)
        self.assertEqual([f"PROGRESS:ERROR:{self.jane}:AI service answer was not the JSON object asked for:cause=ai_failed"],
                         result.progress("ERROR"))
        self.assertEqual([], self.backend.rows("linkedin_profiles"))

    def test_failed_write_reports_the_table_and_status(self) -> None:
        self.backend.failures[("POST", "linkedin_profiles")] = 500
        result = self.run_script("linkedin_automation", research_argument(self.jane))
        [error] = result.progress("ERROR")
        self.assertIn("Backend request to linkedin_profiles failed (HTTP 500", error)
        self.assertEqual(5, error.count(":"))  # "PROGRESS:", "ERROR:", the link's own and two separators

    def test_empty_list_does_nothing_and_succeeds(self) -> None:
        result = self.run_script("linkedin_automation", "[]", DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual(0, result.returncode)
        self.assertEqual(["PROGRESS:START:0", "PROGRESS:ALL_COMPLETE", "PROGRESS:FINISHED"],
                         [l for l in result.lines if l.startswith("PROGRESS:")])
        self.assertEqual(0, result.summary()["total_processed"])

    def test_malformed_argument_is_reported_as_such(self) -> None:
        for argument in ("not json", '{"linkedin_url": "x"}'):
            with self.subTest(argument=argument):
                result = self.run_script("linkedin_automation", argument)
                self.assertEqual(2, result.returncode)
                self.assertEqual(1, len(result.progress("ERROR")))
                self.assertEqual([], self.backend.requests)


if __name__ == "__main__":
    unittest.main()
