"""The inbox scripts: collecting conversations, drafting replies, the one-conversation creator, sending."""

from __future__ import annotations

import unittest
from datetime import datetime, timedelta, timezone

from tests.scripts.support import USER, USER_ID, ScriptTestCase

FOUNDER_LINK = "https://www.linkedin.com/in/demo-founder"
JANE_LINK = "https://www.linkedin.com/in/jane-doe"


def hours_ago(hours: float) -> str:
    return (datetime.now(timezone.utc) - timedelta(hours=hours)).strftime("%Y-%m-%dT%H:%M:%SZ")


def conversation(chat_id: str, partner: str, link: str, sides: str, age_hours: float = 5) -> dict:
    """A conversation whose messages alternate as `sides` says ("L" partner, "R" founder)."""
    return {"id": chat_id,
            "participants": [{"profile_name": "Demo Founder", "profile_link": FOUNDER_LINK},
                             {"profile_name": partner, "profile_link": link}],
            "messages": [{"sender_side": "left" if side == "L" else "right", "text": f"message {n}",
                          "sent_at": hours_ago(age_hours + len(sides) - n)}
                         for n, side in enumerate(sides, start=1)]}


class InboxDraftAgentTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.backend.add("onboarding_profiles", {"user_id": USER, "company_name": "PayFlow",
                                                 "linkedin_profile_url": FOUNDER_LINK, "days_inbox_to_process": 7})
        self.write_source("inbox/a.json", conversation("chat-a", "Jane Doe", JANE_LINK, "LRL"))
        self.write_source("inbox/b.json", conversation("chat-b", "Bob Ray", "https://www.linkedin.com/in/bob", "LR"))
        self.write_source("inbox/old.json", conversation("chat-old", "Old", "https://www.linkedin.com/in/old", "L",
                                                         age_hours=24 * 30))

    def test_collects_recent_conversations_and_drafts_where_a_reply_is_due(self) -> None:
        result = self.run_script("inbox_draft_agent", USER_ID, "--collect-messages",
                                 SUPABASE_AUTH_TOKEN=None, SUPABASE_ACCESS_TOKEN="access-token-1")
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual(["chat-a", "chat-b"], sorted(row["id"] for row in self.backend.rows("chat_threads")))
        threads = {row["id"]: row for row in self.backend.rows("chat_threads")}
        self.assertTrue(all(row["user_id"] == USER and row["created_at"] for row in threads.values()))
        messages = [row for row in self.backend.rows("messages") if row["chat_id"] == "chat-a"]
        self.assertEqual([(1, "left"), (2, "right"), (3, "left")],
                         [(row["sequence_number"], row["sender_side"]) for row in messages])
        self.assertEqual(threads["chat-a"]["last_message_sent_at"], hours_ago(5)[:13] + threads["chat-a"]["last_message_sent_at"][13:])
        self.assertEqual(4, len(self.backend.rows("chat_participants")))
        [draft] = self.backend.rows("message_drafts")
        self.assertEqual(("chat-a", USER, "Template"), (draft["chat_id"], draft["user_id"], draft["created_by"]))
        self.assertTrue(draft["draft_text"].startswith("Hi Jane,"))
        self.assertEqual(["PROGRESS:COMPLETE:chat-a"], result.progress("COMPLETE"))
        self.assertEqual(["PROGRESS:SKIPPED:chat-b"], result.progress("SKIPPED"))
        self.assertEqual("PROCESS_COMPLETE_FINAL_SIGNAL", result.lines[-1])

    def test_an_unreadable_conversation_file_is_reported_and_the_others_are_collected(self) -> None:
        (self.source / "inbox" / "broken.json").write_text("{not json", encoding="utf-8")
        result = self.run_script("inbox_draft_agent", USER_ID, "--collect-messages")
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual(["PROGRESS:ERROR:inbox/broken.json in the LinkedIn source folder is not readable JSON - skipped"],
                         result.progress("ERROR"))
        self.assertEqual(2, len(self.backend.rows("chat_threads")))

    def test_collecting_twice_adds_nothing_twice(self) -> None:
        self.run_script("inbox_draft_agent", USER_ID, "--collect-messages")
        self.backend.tables["message_drafts"].clear()
        self.run_script("inbox_draft_agent", USER_ID, "--collect-messages")
        self.assertEqual(2, len(self.backend.rows("chat_threads")))
        self.assertEqual(5, len(self.backend.rows("messages")))
        self.assertEqual(4, len(self.backend.rows("chat_participants")))

    def test_conversations_with_a_draft_or_a_waiting_message_are_left_alone(self) -> None:
        self.run_script("inbox_draft_agent", USER_ID, "--collect-messages")
        self.backend.tables["message_drafts"][0]["draft_text"] = "edited by the founder"
        result = self.run_script("inbox_draft_agent", USER_ID)
        self.assertEqual(["edited by the founder"], [row["draft_text"] for row in self.backend.rows("message_drafts")])
        self.assertEqual("PROGRESS:START:1", result.progress("START")[0])
        self.backend.tables["message_drafts"].clear()
        self.backend.add("scheduled_messages", {"user_id": USER, "chat_id": "chat-a", "is_sent": False})
        self.run_script("inbox_draft_agent", USER_ID)
        self.assertEqual([], self.backend.rows("message_drafts"))

    def test_without_collecting_no_source_folder_is_needed(self) -> None:
        self.run_script("inbox_draft_agent", USER_ID, "--collect-messages")
        self.backend.tables["message_drafts"].clear()
        result = self.run_script("inbox_draft_agent", USER_ID, DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual(1, len(self.backend.rows("message_drafts")))

    def test_the_ai_drafts_with_the_conversation_and_the_founders_context(self) -> None:
        self.backend.tables["onboarding_profiles"][0]["inbox_draft_context"] = "We close the round in May."
        result = self.run_script("inbox_draft_agent", USER_ID, "--collect-messages",
                                 OPENAI_API_KEY="sk-test-key", OPENAI_BASE_URL=self.backend.url)
        self.assertEqual(0, result.returncode, result.lines)
        [draft] = self.backend.rows("message_drafts")
        self.assertEqual(("AI written text.", "AI"), (draft["draft_text"], draft["created_by"]))
        prompt = [r for r in self.backend.requests if r.path == "/v1/chat/completions"][0].body["messages"][1]["content"]
        self.assertIn("Jane Doe: message 3", prompt)
        self.assertIn("We close the round in May.", prompt)

    def test_unknown_flag_is_refused(self) -> None:
        result = self.run_script("inbox_draft_agent", USER_ID, "--collect")
        self.assertEqual(2, result.returncode)
        self.assertEqual([], self.backend.requests)


class InboxDraftCreatorTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.backend.add("chat_threads", {"id": "chat-a", "user_id": USER})
        self.backend.add("chat_participants", {"chat_id": "chat-a", "user_id": USER, "profile_name": "Jane Doe",
                                               "profile_link": JANE_LINK})
        self.backend.add("messages", {"chat_id": "chat-a", "user_id": USER, "sequence_number": 1,
                                      "sender_side": "left", "text": "Hello?"})

    def test_creates_a_draft_and_keeps_an_existing_one_unless_forced(self) -> None:
        first = self.run_script("inbox_draft_message_creator", USER_ID, "chat-a", DORIZOZO_LINKEDIN_SOURCE=None)
        self.assertEqual(0, first.returncode, first.lines)
        self.assertEqual(["PROGRESS:START:1", "PROGRESS:COMPLETE:chat-a", "PROGRESS:FINISHED"],
                         [line for line in first.lines if line.startswith("PROGRESS:")])
        self.backend.tables["message_drafts"][0]["draft_text"] = "kept"
        second = self.run_script("inbox_draft_message_creator", USER_ID, "chat-a")
        self.assertEqual(["PROGRESS:SKIPPED:chat-a"], second.progress("SKIPPED"))
        self.assertEqual(["kept"], [row["draft_text"] for row in self.backend.rows("message_drafts")])
        forced = self.run_script("inbox_draft_message_creator", USER_ID, "chat-a", "--force-regenerate")
        self.assertEqual(0, forced.returncode)
        [draft] = self.backend.rows("message_drafts")
        self.assertTrue(draft["draft_text"].startswith("Hi Jane,"))

    def test_a_conversation_of_another_user_is_not_found(self) -> None:
        result = self.run_script("inbox_draft_message_creator", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "chat-a")
        self.assertEqual(1, result.returncode)
        self.assertEqual(["PROGRESS:ERROR:Conversation chat-a - the conversation was not found"],
                         result.progress("ERROR"))
        self.assertEqual([], self.backend.rows("message_drafts"))

    def test_hostile_chat_id_is_quoted_in_every_query(self) -> None:
        hostile = 'chat,"x":y&z=1'
        self.backend.tables["chat_threads"][0]["id"] = hostile
        for table in ("chat_participants", "messages"):
            self.backend.tables[table][0]["chat_id"] = hostile
        result = self.run_script("inbox_draft_message_creator", USER_ID, hostile)
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual([hostile], [row["chat_id"] for row in self.backend.rows("message_drafts")])
        for request in self.backend.requests:
            self.assertNotIn('"', request.raw_query)
            self.assertNotIn("&z=1", request.raw_query)


class InboxSendAgentTest(ScriptTestCase):
    def setUp(self) -> None:
        super().setUp()
        self.write_source("account.json", {"name": "Demo Founder", "profile_url": FOUNDER_LINK})
        self.write_source("inbox/a.json", conversation("chat-a", "Jane Doe", JANE_LINK, "L"))
        self.backend.add("chat_threads", {"id": "chat-a", "user_id": USER})
        self.backend.add("chat_participants",
                         {"chat_id": "chat-a", "user_id": USER, "profile_name": "Demo Founder", "profile_link": FOUNDER_LINK},
                         {"chat_id": "chat-a", "user_id": USER, "profile_name": "Jane Doe", "profile_link": JANE_LINK})
        self.backend.add("messages", {"chat_id": "chat-a", "user_id": USER, "sequence_number": 1,
                                      "sender_side": "left", "text": "Hello?"})
        self.backend.add("scheduled_messages",
                         {"id": "s1", "user_id": USER, "chat_id": "chat-a", "draft_text": "Happy to talk!",
                          "is_sent": False, "scheduled_send_time": hours_ago(1)},
                         {"id": "s2", "user_id": USER, "chat_id": "chat-a", "draft_text": "Later",
                          "is_sent": False, "scheduled_send_time": hours_ago(-24)},
                         {"id": "s3", "user_id": USER, "chat_id": "chat-missing", "draft_text": "Lost",
                          "is_sent": False, "scheduled_send_time": hours_ago(2)},
                         {"id": "s4", "user_id": USER, "chat_id": "chat-a", "draft_text": "Old", "is_sent": True})

    def test_sends_what_is_due_and_records_it_in_the_conversation(self) -> None:
        result = self.run_script("inbox_send_agent", USER_ID)
        self.assertEqual(0, result.returncode, result.lines)
        self.assertEqual("PROGRESS:START:2", result.progress("START")[0])
        self.assertEqual(["PROGRESS:COMPLETE:chat-a"], result.progress("COMPLETE"))
        self.assertEqual(["PROGRESS:ERROR:Conversation chat-missing - the conversation is not in the LinkedIn "
                          "source folder"], result.progress("ERROR"))
        sent = {row["id"]: row["is_sent"] for row in self.backend.rows("scheduled_messages")}
        self.assertEqual({"s1": True, "s2": False, "s3": False, "s4": True}, sent)
        [record] = self.sent("messages")
        self.assertEqual(("Happy to talk!", ["Jane Doe"]), (record["text"], [r["profile_name"] for r in record["recipients"]]))
        newest = self.backend.rows("messages")[-1]
        self.assertEqual((2, "right", "Happy to talk!"), (newest["sequence_number"], newest["sender_side"], newest["text"]))
        self.assertIsNotNone(self.backend.rows("chat_threads")[0]["last_message_sent_at"])

    def test_a_message_that_cannot_be_recorded_is_given_back(self) -> None:
        (self.source / "sent").write_text("a file where the folder should be", encoding="utf-8")
        result = self.run_script("inbox_send_agent", USER_ID)
        self.assertIn("PROGRESS:ERROR:Conversation chat-a - Could not record the sent item in sent/messages.jsonl",
                      "\n".join(result.progress("ERROR")))
        sent = {row["id"]: row["is_sent"] for row in self.backend.rows("scheduled_messages")}
        self.assertEqual({"s1": False, "s2": False, "s3": False, "s4": True}, sent)
        self.assertEqual(1, len(self.backend.rows("messages")))

    def test_a_stopped_run_finishes_the_message_in_hand_and_a_second_run_sends_the_rest_once(self) -> None:
        self.backend.add("scheduled_messages",
                         *({"id": f"m{n}", "user_id": USER, "chat_id": "chat-a", "draft_text": f"Note {n}",
                            "is_sent": False, "scheduled_send_time": hours_ago(1)} for n in range(1, 4)))
        # Three seconds between messages, scaled to half a second: time to stop after the first.
        _, rest = self.stop_after_first_completion("inbox_send_agent", USER_ID, DORIZOZO_DELAY_SCALE="0.17")
        self.assertIn("stay scheduled for the next run", rest)
        first = [record["scheduled_message_id"] for record in self.sent("messages")]
        self.assertEqual(1, len(first))
        self.assertEqual(first, [row["id"] for row in self.backend.rows("scheduled_messages")
                                 if row["is_sent"] and row["id"] != "s4"])

        self.run_script("inbox_send_agent", USER_ID)
        records = [record["scheduled_message_id"] for record in self.sent("messages")]
        self.assertEqual(["m1", "m2", "m3", "s1"], sorted(records))
        self.assertFalse([row for row in self.backend.rows("scheduled_messages")
                          if not row["is_sent"] and row["id"] in records])

    def test_a_user_with_nothing_due_succeeds_quietly(self) -> None:
        result = self.run_script("inbox_send_agent", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427")
        self.assertEqual(0, result.returncode)
        self.assertEqual("PROGRESS:START:0", result.progress("START")[0])
        self.assertEqual([], self.sent("messages"))


if __name__ == "__main__":
    unittest.main()
