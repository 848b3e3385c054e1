"""Every script without its LinkedIn source folder or its backend settings: clear lines, no writes."""

from __future__ import annotations

import unittest

from tests.scripts.support import USER_ID, ScriptTestCase, links_argument

NO_SOURCE = "No LinkedIn source folder is configured (set DORIZOZO_LINKEDIN_SOURCE)"
A = "https://www.linkedin.com/in/person-a"
B = "https://www.linkedin.com/in/person-b"

# (script, arguments, whether it reports per profile)
LINK_SCRIPTS = [
    ("linkedin_automation", [links_argument(A, B)]),
    ("connection_request_agent", [links_argument(A, B)]),
    ("LinkedIn_WarmIntro_Researcher", [links_argument(A, B)]),
    ("Send_Warm_Intro_Request", [links_argument(A, B)]),
]
INBOX_SCRIPTS = [
    ("inbox_draft_agent", [USER_ID, "--collect-messages"]),
    ("inbox_send_agent", [USER_ID]),
]
BACKEND_ONLY_SCRIPTS = [
    ("message_generator", ["6F9619FF-8B86-D011-B42D-00C04FC964FF", USER_ID]),
    ("inbox_draft_message_creator", [USER_ID, "chat-1"]),
    ("inbox_draft_agent", [USER_ID]),
]


class MissingSourceTest(ScriptTestCase):
    def test_link_scripts_report_every_profile_and_write_nothing(self) -> None:
        for script, args in LINK_SCRIPTS:
            with self.subTest(script=script):
                result = self.run_script(script, *args, DORIZOZO_LINKEDIN_SOURCE=None)
                self.assertEqual(1, result.returncode, result.lines)
                self.assertEqual([f"PROGRESS:ERROR:{A}:{NO_SOURCE}:cause=source_unset",
                                  f"PROGRESS:ERROR:{B}:{NO_SOURCE}:cause=source_unset"],
                                 result.progress("ERROR"))
                summary = result.summary()
                self.assertEqual((2, 0), (summary["total_processed"], summary["total_successful"]))
                self.assertEqual("", result.stderr)
        self.assertEqual([], self.backend.requests)

    def test_closing_lines_still_tell_the_screens_that_the_run_ended(self) -> None:
        outreach = self.run_script("connection_request_agent", links_argument(A), DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual(["PROGRESS:ALL_PROFILES_FAILED"], outreach.progress("ALL_PROFILES_FAILED"))
        self.assertTrue(outreach.lines[-1].startswith('PROGRESS:OUTREACH_ALL_COMPLETE:{"total_processed": 1'))
        research = self.run_script("LinkedIn_WarmIntro_Researcher", links_argument(A), DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual("PROCESS_COMPLETE_FINAL_SIGNAL", research.lines[-1])
        sending = self.run_script("Send_Warm_Intro_Request", links_argument(A), DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertNotIn("PROCESS_COMPLETE_FINAL_SIGNAL", sending.lines)
        profiles = self.run_script("linkedin_automation", links_argument(A), DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual([], profiles.progress("FINISHED"))

    def test_inbox_scripts_that_read_linkedin_say_so_once(self) -> None:
        for script, args in INBOX_SCRIPTS:
            with self.subTest(script=script):
                result = self.run_script(script, *args, DORIZOZO_LINKEDIN_SOURCE=None)
                self.assertEqual(1, result.returncode)
                self.assertEqual([f"PROGRESS:ERROR:{NO_SOURCE}"], result.progress("ERROR"))
        self.assertEqual([], self.backend.requests)

    def test_login_is_not_possible_without_a_source(self) -> None:
        result = self.run_script("linkedin_login", DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual(1, result.returncode)
        self.assertEqual([f"PROGRESS:ERROR:LinkedIn login is not possible here - {NO_SOURCE}"], result.lines)

    def test_login_is_confirmed_at_once_with_a_source(self) -> None:
        self.write_source("account.json", {"name": "Demo Founder"})
        result = self.run_script("linkedin_login", SUPABASE_AUTH_TOKEN=None)
        self.assertEqual(0, result.returncode)
        self.assertEqual("PROGRESS:LOGIN_CONFIRMED", result.lines[-1])
        self.assertIn("Demo Founder", result.lines[0])

    def test_a_source_folder_that_does_not_exist_is_named(self) -> None:
        missing = str(self.source / "nowhere")
        result = self.run_script("linkedin_automation", links_argument(A), DORIZOZO_LINKEDIN_SOURCE=missing)
        self.assertEqual([f"PROGRESS:ERROR:{A}:LinkedIn source folder {missing} does not exist "
                          "(DORIZOZO_LINKEDIN_SOURCE):cause=source_missing"], result.progress("ERROR"))


class MissingBackendSettingsTest(ScriptTestCase):
    CASES = [
        ({"SUPABASE_AUTH_TOKEN": None}, "Backend session missing (SUPABASE_"),
        ({"SUPABASE_URL": None}, "Backend address missing (SUPABASE_URL is not set)"),
        ({"USER_ID": None}, "Signed-in user missing (USER_ID is not set)"),
        ({"USER_ID": "not-a-uuid"}, "User id is not a valid UUID"),
    ]

    def test_link_scripts_report_the_missing_setting_per_profile(self) -> None:
        for overrides, expected in self.CASES:
            for script, args in LINK_SCRIPTS:
                with self.subTest(script=script, overrides=overrides):
                    result = self.run_script(script, *args, **overrides)
                    self.assertEqual(1, result.returncode)
                    errors = result.progress("ERROR")
                    self.assertEqual(2, len(errors))
                    self.assertTrue(all(expected in line for line in errors), errors)
                    self.assertNotIn("Traceback", result.stderr)
        self.assertEqual([], self.backend.requests)

    def test_other_scripts_report_a_missing_session_once(self) -> None:
        for script, args in INBOX_SCRIPTS + BACKEND_ONLY_SCRIPTS:
            with self.subTest(script=script):
                result = self.run_script(script, *args, SUPABASE_AUTH_TOKEN=None)
                self.assertEqual(1, result.returncode)
                [error] = result.progress("ERROR")
                self.assertRegex(error, r"^PROGRESS:ERROR:Backend session missing \(SUPABASE_\w+ and "
                                        r"SUPABASE_\w+ are not set\)$")
                self.assertEqual("", result.stderr)
        self.assertEqual([], self.backend.requests)

    def test_a_rejected_session_is_reported_without_the_token(self) -> None:
        self.write_profile("person-a", name="A")
        result = self.run_script("linkedin_automation", links_argument(A), SUPABASE_AUTH_TOKEN="stale-token")
        self.assertEqual(1, result.returncode)
        [error] = result.progress("ERROR")
        self.assertIn("HTTP 401 - JWT expired", error)
        self.assertNotIn("stale-token", "\n".join(result.lines))


if __name__ == "__main__":
    unittest.main()
