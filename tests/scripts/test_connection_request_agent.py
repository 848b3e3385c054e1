"""Connection requests: what is sent, the status written back, skips, failures and the end lines."""

from __future__ import annotations

import json
import unittest

from tests.scripts.support import USER, ScriptTestCase, links_argument


class ConnectionRequestTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.jane = self.write_profile("jane-doe", name="Jane Doe", connection_degree=2)
        self.friend = self.write_profile("old-friend", name="Old Friend", connection_degree=1)
        self.backend.add("linkedin_profiles",
                         {"user_id": USER, "profile_url": self.jane, "name": "Jane Doe",
                          "linkedin_connection_request": json.dumps({"full_text": "Hi Jane, let's connect."}),
                          "outreach_status": "not contacted"},
                         {"user_id": USER, "profile_url": self.friend, "name": "Old Friend",
                          "outreach_status": "not contacted"},
                         {"user_id": "someone-else", "profile_url": self.jane, "outreach_status": "not contacted"})

    def test_requests_are_sent_recorded_and_reported(self) -> None:
        missing = "https://www.linkedin.com/in/unknown-person"
        result = self.run_script("connection_request_agent", links_argument(self.jane, self.friend, missing))
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual([f"PROGRESS:COMPLETE:{self.jane}"], result.progress("COMPLETE"))
        self.assertEqual([f"PROGRESS:SKIPPED:{self.friend}"], result.progress("SKIPPED"))
        self.assertEqual([f"PROGRESS:ERROR:{missing}:Profile unknown-person is not in the LinkedIn source folder:cause=profile_not_in_source"],
                         result.progress("ERROR"))
        [sent] = self.sent("connection_requests")
        self.assertEqual((self.jane, "Hi Jane, let's connect.", USER), (sent["profile_url"], sent["note"], sent["user_id"]))
        statuses = {(row["user_id"], row["profile_url"]): row["outreach_status"]
                    for row in self.backend.rows("linkedin_profiles")}
        self.assertEqual({(USER, self.jane): "connection request sent", (USER, self.friend): "not contacted",
                          ("someone-else", self.jane): "not contacted"}, statuses)
        board_columns = {(row["user_id"], row["profile_url"]): row.get("contacted")
                         for row in self.backend.rows("linkedin_profiles")}
        self.assertEqual({(USER, self.jane): "Contacted", (USER, self.friend): None, ("someone-else", self.jane): None},
                         board_columns, "the investor with a request moves to the board's Contacted column")

    def test_run_ends_with_the_results_and_the_completion_line(self) -> None:
        result = self.run_script("connection_request_agent", links_argument(self.jane, self.friend))
        expected = {"total_processed": 2, "total_successful": 1, "total_skipped": 1, "failed_profiles": [],
                    "skipped_profiles": [{"linkedin_url": self.friend, "reason": "already connected"}]}
        self.assertEqual(expected, result.summary())
        self.assertEqual(["PROGRESS:ALL_PROFILES_PROCESSED", "Connection requests completed successfully"],
                         result.lines[-4:-2])
        prefix = "PROGRESS:OUTREACH_ALL_COMPLETE:"
        self.assertTrue(result.lines[-1].startswith(prefix))
        self.assertEqual({**expected, "success": True}, json.loads(result.lines[-1][len(prefix):]))

    def test_a_run_that_sends_nothing_ends_with_the_reason(self) -> None:
        unknown = "https://www.linkedin.com/in/unknown-person"
        new = self.write_profile("new-person", name="New Person")
        cases = [
            ("nobody researched", [new], {}, "This investor has not been researched yet"),
            ("several reasons", [new, unknown], {}, "This investor has not been researched yet (and 1 other reason)"),
            ("no source folder", [self.jane, self.friend], {"DORIZOZO_LINKEDIN_SOURCE": None},
             "No LinkedIn source folder is configured (set DORIZOZO_LINKEDIN_SOURCE)"),
        ]
        for label, links, environment, reason in cases:
            with self.subTest(label):
                result = self.run_script("connection_request_agent", links_argument(*links), **environment)
                self.assertEqual(1, result.returncode)
                end = json.loads(result.lines[-1][len("PROGRESS:OUTREACH_ALL_COMPLETE:"):])
                self.assertEqual((False, reason), (end["success"], end["error"]))
        self.assertEqual([], self.sent("connection_requests"))

    def test_a_second_run_skips_what_was_already_sent(self) -> None:
        self.run_script("connection_request_agent", links_argument(self.jane))
        again = self.run_script("connection_request_agent", links_argument(self.jane))
        self.assertEqual([f"PROGRESS:SKIPPED:{self.jane}"], again.progress("SKIPPED"))
        self.assertEqual(1, len(self.sent("connection_requests")))

    def test_unresearched_investor_is_not_contacted(self) -> None:
        new = self.write_profile("new-person", name="New Person")
        result = self.run_script("connection_request_agent", links_argument(new))
        self.assertEqual(1, result.returncode)
        self.assertEqual([f"PROGRESS:ERROR:{new}:This investor has not been researched yet:cause=not_researched"], result.progress("ERROR"))
        self.assertEqual(["PROGRESS:ALL_PROFILES_FAILED"], result.progress("ALL_PROFILES_FAILED"))
        self.assertEqual([], self.sent("connection_requests"))

    def test_status_write_failure_says_the_request_went_out(self) -> None:
        self.backend.failures[("PATCH", "linkedin_profiles")] = 503
        result = self.run_script("connection_request_agent", links_argument(self.jane))
        [error] = result.progress("ERROR")
        self.assertIn("Request sent but its status was not saved", error)
        self.assertEqual(1, len(self.sent("connection_requests")))

    def test_the_same_link_twice_is_sent_once(self) -> None:
        result = self.run_script("connection_request_agent", links_argument(self.jane, self.jane))
        self.assertEqual([f"PROGRESS:COMPLETE:{self.jane}"], result.progress("COMPLETE"))
        self.assertEqual([f"PROGRESS:SKIPPED:{self.jane}"], result.progress("SKIPPED"))


if __name__ == "__main__":
    unittest.main()
