"""Warm introductions: researching mutual connections, then asking them for introductions."""

from __future__ import annotations

import unittest
import uuid

from tests.scripts.support import USER, ScriptTestCase, links_argument

MAREN = "https://www.linkedin.com/in/maren-holt"
TOBIAS = "https://www.linkedin.com/in/tobias-varga"


def connection(name: str, link: str) -> dict:
    return {"name": name, "position": "Advisor", "profile_url": link}


class WarmIntroResearchTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.jane = self.write_profile("jane-doe", name="Jane Doe")
        self.bob = self.write_profile("bob-ray", name="Bob Ray")
        self.write_source("connections/jane-doe.json", {"mutual_connections": [
            connection("Maren Holt", MAREN), connection("Tobias Varga", TOBIAS),
            connection("No Link", "https://example.com/nobody")]})
        self.write_source("connections/bob-ray.json", {"mutual_connections": [connection("Maren Holt", MAREN)]})
        self.backend.add("linkedin_profiles", {"user_id": USER, "profile_url": self.jane, "name": "Jane Doe"},
                         {"user_id": USER, "profile_url": self.bob, "name": "Bob Ray"})

    def ids_of(self, link: str) -> list[str]:
        return next(row["warm_connections_all"] for row in self.backend.rows("linkedin_profiles")
                    if row["profile_url"] == link)

    def test_connections_are_stored_and_listed_on_the_investor(self) -> None:
        result = self.run_script("LinkedIn_WarmIntro_Researcher", links_argument(self.jane, self.bob))
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual("PROCESS_COMPLETE_FINAL_SIGNAL", result.lines[-1])
        self.assertEqual(2, result.summary()["total_successful"])
        rows = self.backend.rows("mutual_connections")
        self.assertEqual([("Maren Holt", self.jane), ("Tobias Varga", self.jane), ("Maren Holt", self.bob)],
                         [(row["name"], row["extracted_by_url"]) for row in rows])
        self.assertTrue(all(row["user_id"] == USER and row["contact"] is False for row in rows))
        maren = [row["profile_id"] for row in rows if row["name"] == "Maren Holt"]
        self.assertEqual(1, len(set(maren)), "one person has one id across investors")
        self.assertEqual(str(uuid.UUID(maren[0])), maren[0])
        self.assertEqual(2, len(self.ids_of(self.jane)))
        self.assertEqual(maren[:1], self.ids_of(self.bob))

    def test_running_again_keeps_the_founders_marks(self) -> None:
        self.run_script("LinkedIn_WarmIntro_Researcher", links_argument(self.jane))
        marked = self.backend.tables["mutual_connections"][0]
        marked.update(contact=True, contact_status="selected")
        self.run_script("LinkedIn_WarmIntro_Researcher", links_argument(self.jane))
        rows = self.backend.rows("mutual_connections")
        self.assertEqual(2, len(rows))
        self.assertEqual([True], [row["contact"] for row in rows if row["contact_status"] == "selected"])

    def test_profile_without_connection_list_has_none(self) -> None:
        lonely = self.write_profile("lonely-investor", name="Lonely")
        self.backend.add("linkedin_profiles", {"user_id": USER, "profile_url": lonely})
        result = self.run_script("LinkedIn_WarmIntro_Researcher", links_argument(lonely))
        self.assertEqual([f"PROGRESS:COMPLETE:{lonely}"], result.progress("COMPLETE"))
        self.assertEqual([], self.ids_of(lonely))

    def test_unknown_or_unresearched_profiles_fail_alone(self) -> None:
        unknown = "https://www.linkedin.com/in/unknown"
        unresearched = self.write_profile("not-researched")
        result = self.run_script("LinkedIn_WarmIntro_Researcher", links_argument(unknown, unresearched, self.bob))
        self.assertEqual([f"PROGRESS:ERROR:{unknown}:Profile unknown is not in the LinkedIn source folder:cause=profile_not_in_source",
                          f"PROGRESS:ERROR:{unresearched}:This investor has not been researched yet:cause=not_researched"],
                         result.progress("ERROR"))
        self.assertEqual([f"PROGRESS:COMPLETE:{self.bob}"], result.progress("COMPLETE"))
        self.assertEqual("PROCESS_COMPLETE_FINAL_SIGNAL", result.lines[-1])


class WarmIntroRequestTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.jane = "https://www.linkedin.com/in/jane-doe"
        self.write_source("connections/jane-doe.json", {"mutual_connections": [connection("Maren Holt", MAREN)]})
        self.backend.add("onboarding_profiles", {"user_id": USER, "company_name": "PayFlow"})
        self.backend.add("linkedin_profiles", {"user_id": USER, "profile_url": self.jane, "name": "Jane Doe"})
        self.backend.add("mutual_connections", {"user_id": USER, "profile_id": "p1", "name": "Maren Holt",
                                                "profile_url": MAREN, "extracted_by_url": self.jane,
                                                "contact": True, "contact_status": "selected"})

    def test_request_names_the_investors_and_ends_with_the_signal(self) -> None:
        result = self.run_script("Send_Warm_Intro_Request", links_argument(MAREN))
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual([f"PROGRESS:COMPLETE:{MAREN}"], result.progress("COMPLETE"))
        self.assertEqual("PROCESS_COMPLETE_FINAL_SIGNAL", result.lines[-1])
        [sent] = self.sent("warm_intro_requests")
        self.assertEqual(["Jane Doe"], sent["investors"])
        self.assertIn("PayFlow", sent["message"])
        self.assertIn("Jane Doe", sent["message"])
        [row] = self.backend.rows("mutual_connections")
        self.assertEqual("intro request sent", row["contact_status"])

    def test_every_run_that_reaches_its_end_signals_it(self) -> None:
        stranger = "https://www.linkedin.com/in/stranger"
        # (case, argument, environment, whether the run reaches its end, requests sent)
        cases = [
            ("one request sent", links_argument(MAREN), {}, True, 1),
            ("every request failed", links_argument(stranger), {}, True, 0),
            ("empty list", links_argument(), {}, True, 0),
            ("argument is not a list", "not json", {}, False, 0),
            ("no backend settings", links_argument(MAREN), {"SUPABASE_URL": None}, False, 0),
        ]
        for case, argument, env, reaches_end, sent in cases:
            with self.subTest(case=case):
                before = len(self.sent("warm_intro_requests"))
                result = self.run_script("Send_Warm_Intro_Request", argument, **env)
                self.assertEqual(reaches_end, "PROCESS_COMPLETE_FINAL_SIGNAL" in result.lines, result.lines)
                if reaches_end:
                    self.assertEqual("PROCESS_COMPLETE_FINAL_SIGNAL", result.lines[-1])
                self.assertEqual(sent, len(self.sent("warm_intro_requests")) - before)

    def test_a_connection_that_is_not_known_fails_alone(self) -> None:
        stranger = "https://www.linkedin.com/in/stranger"
        result = self.run_script("Send_Warm_Intro_Request", links_argument(stranger))
        self.assertEqual(1, result.returncode)
        self.assertEqual([f"PROGRESS:ERROR:{stranger}:Connection stranger is not in the LinkedIn source folder:cause=profile_not_in_source"],
                         result.progress("ERROR"))
        self.assertEqual([], self.sent("warm_intro_requests"))

    def test_ai_writes_the_request_when_configured(self) -> None:
        result = self.run_script("Send_Warm_Intro_Request", links_argument(MAREN),
                                 OPENAI_API_KEY="sk-test-key", OPENAI_BASE_URL=self.backend.url)
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual("AI written text.", self.sent("warm_intro_requests")[0]["message"])
        self.assert_no_secret_printed(result)


if __name__ == "__main__":
    unittest.main()
