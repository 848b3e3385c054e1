"""Message regeneration from the outreach sequence for every active researched investor."""

from __future__ import annotations

import json
import unittest

from tests.scripts.support import USER, USER_ID, ScriptTestCase

PROFILE_ID = "6F9619FF-8B86-D011-B42D-00C04FC964FF"


def blocks(*instructions: str) -> str:
    return json.dumps([{"id": f"B{n}", "type": "t", "instructions": text, "example": ""}
                       for n, text in enumerate(instructions)])


class MessageGeneratorTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.backend.add("onboarding_profiles", {"id": PROFILE_ID.lower(), "user_id": USER, "company_name": "PayFlow",
                                                 "linkedin_cold_outreach_template": "Cold {{name}}"})
        self.backend.add("outreach_sequences",
                         {"user_id": USER, "sequence_order": 1, "message_blocks": blocks("Second step")},
                         {"user_id": USER, "sequence_order": 0,
                          "message_blocks": blocks("Hi {{name}}", "from {{company}}")})
        self.backend.add("linkedin_profiles",
                         {"user_id": USER, "profile_url": "u1", "name": "Jane Doe", "company": "Acme"},
                         {"user_id": USER, "profile_url": "u2", "name": "Archived One", "archived": True},
                         {"user_id": USER, "profile_url": "u3", "name": "X (Profile Not Found)"},
                         {"user_id": "other-user", "profile_url": "u4", "name": "Not Mine"})

    def messages(self) -> dict[str, tuple]:
        return {row["profile_url"]: (row.get("linkedin_connection_request"), row.get("linkedin_coldoutreach"))
                for row in self.backend.rows("linkedin_profiles")}

    def test_first_two_sequence_steps_give_the_messages(self) -> None:
        result = self.run_script("message_generator", PROFILE_ID, USER_ID, DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual(["PROGRESS:START:1", "PROGRESS:PROFILE:1:1:Jane Doe", "PROGRESS:FINISHED"],
                         [line for line in result.lines if line.startswith("PROGRESS:")])
        self.assertEqual({"u1": ("Hi Jane\nfrom Acme", "Second step"), "u2": (None, None), "u3": (None, None),
                          "u4": (None, None)}, self.messages())
        self.assertEqual(1, result.summary()["total_successful"])

    def test_founder_templates_stand_in_for_a_missing_sequence(self) -> None:
        self.backend.tables["outreach_sequences"].clear()
        self.run_script("message_generator", PROFILE_ID, USER_ID)
        connection, cold = self.messages()["u1"]
        self.assertEqual("Hi Jane, I noticed your work at Acme and would love to connect!", connection)
        self.assertEqual("Cold Jane", cold)

    def test_a_founder_profile_of_another_user_is_not_used(self) -> None:
        result = self.run_script("message_generator", PROFILE_ID, "1B4E28BA-2FA1-11D2-883F-0016D3CCA427")
        self.assertEqual(1, result.returncode)
        self.assertEqual(["PROGRESS:ERROR:The founder profile was not found"], result.progress("ERROR"))
        self.assertEqual((None, None), self.messages()["u1"])

    def test_a_failed_write_is_reported_and_the_run_fails(self) -> None:
        self.backend.failures[("PATCH", "linkedin_profiles")] = 500
        result = self.run_script("message_generator", PROFILE_ID, USER_ID)
        self.assertEqual(1, result.returncode)
        [error] = result.progress("ERROR")
        self.assertTrue(error.startswith("PROGRESS:ERROR:Messages for Jane Doe not written (Backend request"))
        self.assertEqual(2, error.count(":"))  # only the two of "PROGRESS:ERROR:"

    def test_arguments_must_be_two_ids(self) -> None:
        for args in ([], [PROFILE_ID], [PROFILE_ID, "x"]):
            with self.subTest(args=args):
                self.assertEqual(2, self.run_script("message_generator", *args).returncode)


if __name__ == "__main__":
    unittest.main()
