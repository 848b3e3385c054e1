"""The cause field of the failure lines: each failed profile's cause, and the run's when nothing went through."""

from __future__ import annotations

import unittest

from tests.scripts.support import ScriptTestCase, links_argument

A = "https://www.linkedin.com/in/person-a"
B = "https://www.linkedin.com/in/person-b"


def cause(line: str) -> str:
    """The code of a line's last field, "" when it has none."""
    last = line.rsplit(":", 1)[-1]
    return last[len("cause="):] if last.startswith("cause=") else ""


class FailureCauseTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.write_profile("person-a", name="Person A")
        self.write_profile("person-b", name="Person B")

    def run_research(self, *links: str, **env: str | None):
        return self.run_script("linkedin_automation", links_argument(*links), **env)

    def test_every_profile_failing_for_one_reason_names_it_per_profile_and_for_the_run(self) -> None:
        # (case, links, environment, backend failures, cause)
        cases = [
            ("profiles not in the source", ["https://www.linkedin.com/in/ghost-1", "https://www.linkedin.com/in/ghost-2"],
             {}, {}, "profile_not_in_source"),
            ("no source folder set", [A, B], {"DORIZOZO_LINKEDIN_SOURCE": None}, {}, "source_unset"),
            ("a source folder that does not exist", [A, B], {"DORIZOZO_LINKEDIN_SOURCE": "/nonexistent/dorizozo-source"},
             {}, "source_missing"),
            # The fake backend fails one request: one profile is enough.
            ("the backend failing on its side", [A], {}, {("POST", "linkedin_profiles"): 500}, "backend_failed"),
            ("the session expired", [A], {}, {("POST", "linkedin_profiles"): 401}, "session_expired"),
            ("the backend refusing the write", [A], {}, {("POST", "linkedin_profiles"): 400}, "backend_refused"),
            ("links that are not profile links", ["not a link", "https://example.com/x"], {}, {}, "not_a_profile_link"),
        ]
        for name, links, env, failures, expected in cases:
            with self.subTest(name):
                self.backend.failures.clear()
                self.backend.failures.update(failures)
                result = self.run_research(*links, **env)
                self.assertEqual(1, result.returncode, result.lines)
                errors = result.progress("ERROR")
                self.assertEqual([expected] * len(links), [cause(line) for line in errors], errors)
                self.assertEqual(links, [line.split(":", 2)[2].rsplit(":", 2)[0] for line in errors])
                [failed] = result.progress("FAILED")
                self.assertEqual(expected, cause(failed), failed)
                self.assertEqual([expected] * len(links), [item["cause"] for item in result.summary()["failed_profiles"]])

    def test_profiles_failing_for_several_reasons_give_the_run_no_single_cause(self) -> None:
        result = self.run_research("https://www.linkedin.com/in/ghost", "not a link")
        self.assertEqual(["profile_not_in_source", "not_a_profile_link"], [cause(line) for line in result.progress("ERROR")])
        [failed] = result.progress("FAILED")
        self.assertEqual("several_causes", cause(failed))

    def test_a_run_where_one_profile_went_through_has_no_run_failure(self) -> None:
        result = self.run_research("https://www.linkedin.com/in/ghost", A)
        self.assertEqual(0, result.returncode)
        self.assertEqual(["profile_not_in_source"], [cause(line) for line in result.progress("ERROR")])
        self.assertEqual([], result.progress("FAILED"))

    def test_the_cause_is_the_last_field_whatever_colons_the_message_had(self) -> None:
        result = self.run_research(A, B, DORIZOZO_LINKEDIN_SOURCE="/nonexistent/a:b")
        for line in result.progress("ERROR") + result.progress("FAILED"):
            self.assertEqual("source_missing", cause(line), line)
            self.assertNotIn("a:b", line)

    def test_a_malformed_argument_fails_the_run_with_the_scripts_own_cause(self) -> None:
        result = self.run_script("linkedin_automation", "not json")
        self.assertEqual(["script_failed"], [cause(line) for line in result.progress("ERROR")])


if __name__ == "__main__":
    unittest.main()
