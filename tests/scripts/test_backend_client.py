"""The REST client: query quoting, session refresh, errors that keep secrets out, paging."""

from __future__ import annotations

import unittest
import urllib.parse

from tests.scripts.fake_backend import FakeBackend, parse_in_list
import tests.scripts.support  # noqa: F401  (puts Scripts on the import path)

from dorizozo_automation.backend import BackendClient, BackendError, encode_query, eq, filter_param, in_
from dorizozo_automation.settings import BackendSettings, ConfigError, backend_settings

HOSTILE = [
    'https://www.linkedin.com/in/o"brien',
    "https://www.linkedin.com/in/a,b",
    "value:with:colons",
    "paren(s) and & ampersand = equals",
    "back\\slash \"quoted\", comma",
    "eq.looks-like-an-operator",
]


class BackendClientTest(unittest.TestCase):
    def setUp(self) -> None:
        self.backend = FakeBackend()
        self.addCleanup(self.backend.stop)
        self.client = BackendClient(BackendSettings(self.backend.url, "anon-key-123", "access-token-1"))

    def test_hostile_equality_values_reach_the_server_unchanged(self) -> None:
        for value in HOSTILE:
            with self.subTest(value=value):
                self.backend.add("linkedin_profiles", {"profile_url": value, "name": "x"})
                rows = self.client.select("linkedin_profiles", "profile_url", [eq("profile_url", value)])
                self.assertEqual([{"profile_url": value}], rows)
                raw = self.backend.requests[-1].raw_query
                self.assertNotIn(",", raw.split("select=", 1)[1].split("&", 1)[1])
                self.assertNotIn('"', raw)

    def test_hostile_values_in_lists_are_quoted_items(self) -> None:
        self.backend.add("linkedin_profiles", *({"profile_url": value} for value in HOSTILE))
        self.backend.add("linkedin_profiles", {"profile_url": "not asked for"})
        rows = self.client.select("linkedin_profiles", "profile_url", [in_("profile_url", HOSTILE)])
        self.assertCountEqual(HOSTILE, [row["profile_url"] for row in rows])
        sent = self.backend.requests[-1].param("profile_url")
        self.assertEqual(HOSTILE, parse_in_list(sent.removeprefix("in.")))

    def test_filter_parameters_take_known_names_only(self) -> None:
        with self.assertRaises(ValueError):
            filter_param(("name;drop", "eq", "x"))
        with self.assertRaises(ValueError):
            filter_param(("name", "contains", "x"))
        with self.assertRaises(ValueError):
            self.client.select("bad table", "*")

    def test_every_request_carries_key_and_session(self) -> None:
        self.client.insert("messages", {"chat_id": "c", "text": "hi"})
        headers = self.backend.requests[-1].headers
        self.assertEqual("anon-key-123", headers["apikey"])
        self.assertEqual("Bearer access-token-1", headers["authorization"])
        self.assertIn("return=representation", headers["prefer"])

    def test_upsert_asks_to_merge_on_the_conflict_columns(self) -> None:
        self.backend.add("message_drafts", {"chat_id": "c", "user_id": "u", "draft_text": "old"})
        self.client.upsert("message_drafts", {"chat_id": "c", "user_id": "u", "draft_text": "new"}, "chat_id,user_id")
        request = self.backend.requests[-1]
        self.assertEqual("chat_id,user_id", request.param("on_conflict"))
        self.assertIn("resolution=merge-duplicates", request.headers["prefer"])
        self.assertEqual(["new"], [row["draft_text"] for row in self.backend.rows("message_drafts")])

    def test_expired_session_leaves_the_apps_refresh_token_unspent(self) -> None:
        self.backend.refresh_tokens = {"refresh-1": "renewed-token"}
        client = BackendClient(BackendSettings(self.backend.url, "", "expired-token"))
        with self.assertRaises(BackendError) as raised:
            client.select("chat_threads")
        self.assertIn("start the run again", str(raised.exception))
        self.assertEqual(["/rest/v1/chat_threads"], [request.path for request in self.backend.requests])

    def test_rejected_session_fails_with_a_message_free_of_secrets(self) -> None:
        client = BackendClient(BackendSettings(self.backend.url, "anon-key-123", "stale-token"))
        with self.assertRaises(BackendError) as raised:
            client.select("chat_threads")
        text = str(raised.exception)
        self.assertIn("chat_threads", text)
        self.assertIn("401", text)
        for secret in ("stale-token", "anon-key-123", "refresh-1"):
            self.assertNotIn(secret, text)

    def test_unreachable_backend_names_only_its_origin(self) -> None:
        client = BackendClient(BackendSettings("http://user:secret@127.0.0.1:9", "", "t"), timeout=2)
        with self.assertRaises(BackendError) as raised:
            client.select("chat_threads")
        self.assertIn("http://127.0.0.1:9", str(raised.exception))
        self.assertNotIn("secret", str(raised.exception))

    def test_select_all_pages_through_more_than_one_page(self) -> None:
        self.backend.add("messages", *({"chat_id": "c", "sequence_number": n} for n in range(1, 1203)))
        rows = self.client.select_all("messages", "id", [eq("chat_id", "c")])
        self.assertEqual(1202, len(rows))
        offsets = [r.param("offset") for r in self.backend.requests_to("messages")]
        self.assertEqual([None, "1000"], offsets)

    def test_settings_name_the_missing_variable(self) -> None:
        cases = [({}, "SUPABASE_URL"),
                 ({"SUPABASE_URL": "ftp://x"}, "http"),
                 ({"SUPABASE_URL": "http://x"}, "SUPABASE_AUTH_TOKEN and SUPABASE_ACCESS_TOKEN are not set")]
        for environ, expected in cases:
            with self.subTest(environ=environ):
                with self.assertRaises(ConfigError) as raised:
                    backend_settings(environ=environ)
                self.assertIn(expected, str(raised.exception))

    def test_each_run_prefers_the_token_its_caller_sets(self) -> None:
        environ = {"SUPABASE_URL": "http://x/", "SUPABASE_AUTH_TOKEN": "auth", "SUPABASE_ACCESS_TOKEN": "access"}
        self.assertEqual("auth", backend_settings(("SUPABASE_AUTH_TOKEN", "SUPABASE_ACCESS_TOKEN"), environ).token)
        self.assertEqual("access", backend_settings(("SUPABASE_ACCESS_TOKEN", "SUPABASE_AUTH_TOKEN"), environ).token)
        self.assertEqual("http://x", backend_settings(environ=environ).url)


class QueryEncodingTest(unittest.TestCase):
    def test_encoded_query_decodes_back_to_the_filter(self) -> None:
        column, value = filter_param(eq("name", 'a&b=c,"d":e'))
        self.assertEqual("eq.a&b=c,\"d\":e", value)
        encoded = encode_query([(column, value)])
        self.assertEqual([(column, value)], urllib.parse.parse_qsl(encoded))
        self.assertNotIn("&b", encoded)


if __name__ == "__main__":
    unittest.main()
