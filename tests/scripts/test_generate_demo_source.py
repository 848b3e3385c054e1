"""The demo source generator: its folder, its determinism, bad input, and the scripts reading what it wrote."""

from __future__ import annotations

import json
import subprocess
import sys
import tempfile
import unittest
from datetime import date
from pathlib import Path

from tests.scripts.support import SCRIPTS, USER, USER_ID, ScriptTestCase, links_argument

from generate_demo_source import generate_demo_source
from dorizozo_automation.source import profile_slug

INVESTORS = [
    {"name": "Jane Doe", "linkedin": "https://www.linkedin.com/in/Jane-Doe/", "primary_job_title": "Partner",
     "current_organization_name": "Acme Ventures", "company_categories": "Fintech, Payments",
     "location_identifiers": "Berlin, Germany", "company_website": "https://acme.example"},
    {"name": "Bob Ray", "linkedin_url": "https://www.linkedin.com/in/bob-ray", "company_categories": "Health"},
    {"name": "No Link", "linkedin": "https://example.com/no-link"},
    {"linkedin": "https://www.linkedin.com/in/no-name"},
    {"name": "Sneaky", "linkedin": "https://www.linkedin.com/in/..%2F..%2Fescape"},
    {"name": "Jane Again", "linkedin": "https://www.linkedin.com/in/jane-doe"},
    "not an object",
]


def tree(folder: Path) -> dict[str, str]:
    return {path.relative_to(folder).as_posix(): path.read_text(encoding="utf-8")
            for path in sorted(folder.rglob("*")) if path.is_file()}


class GeneratorTest(unittest.TestCase):
    def setUp(self) -> None:
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.root = Path(temp.name)

    def test_folder_matches_the_investors_and_skips_bad_entries(self) -> None:
        report = generate_demo_source(INVESTORS, self.root / "out", date(2025, 3, 10))
        self.assertEqual(2, report.written)
        self.assertEqual(5, len(report.skipped))
        files = tree(self.root / "out")
        self.assertEqual({"account.json", "profiles/jane-doe.json", "profiles/bob-ray.json",
                          "connections/jane-doe.json", "connections/bob-ray.json"},
                         {name for name in files if not name.startswith("inbox/")})
        self.assertEqual(2, len([name for name in files if name.startswith("inbox/")]))
        self.assertEqual([], [p for p in self.root.rglob("escape*")])
        jane = json.loads(files["profiles/jane-doe.json"])
        self.assertEqual(("https://www.linkedin.com/in/Jane-Doe/", "Jane Doe", "Partner at Acme Ventures"),
                         (jane["profile_url"], jane["name"], jane["headline"]))
        self.assertEqual(["Fintech", "Payments"], jane["skills"])
        for person in json.loads(files["connections/jane-doe.json"])["mutual_connections"]:
            self.assertIsNotNone(profile_slug(person["profile_url"]))

    def test_same_input_gives_the_same_files(self) -> None:
        generate_demo_source(INVESTORS, self.root / "one", date(2025, 3, 10))
        generate_demo_source(list(INVESTORS), self.root / "two", date(2025, 3, 10))
        self.assertEqual(tree(self.root / "one"), tree(self.root / "two"))

    def test_conversations_lie_before_the_reference_date(self) -> None:
        generate_demo_source(INVESTORS, self.root / "out", date(2025, 3, 10))
        for path in (self.root / "out" / "inbox").glob("*.json"):
            conversation = json.loads(path.read_text(encoding="utf-8"))
            self.assertEqual(path.stem, conversation["id"])
            times = [message["sent_at"] for message in conversation["messages"]]
            self.assertTrue(all("2025-03-04" <= t < "2025-03-10" for t in times), times)

    def test_other_files_in_the_folder_are_kept(self) -> None:
        sent = self.root / "out" / "sent" / "messages.jsonl"
        sent.parent.mkdir(parents=True)
        sent.write_text('{"text": "kept"}\n', encoding="utf-8")
        generate_demo_source(INVESTORS, self.root / "out")
        self.assertEqual('{"text": "kept"}\n', sent.read_text(encoding="utf-8"))

    def run_cli(self, *args: str) -> subprocess.CompletedProcess:
        return subprocess.run([sys.executable, str(SCRIPTS / "generate_demo_source.py"), *args],
                              capture_output=True, text=True, timeout=30)

    def test_command_line_reports_what_it_wrote(self) -> None:
        investors = self.root / "investors.json"
        investors.write_text(json.dumps(INVESTORS), encoding="utf-8")
        result = self.run_cli("--investors", str(investors), "--out", str(self.root / "cli"))
        self.assertEqual(0, result.returncode, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(f"Wrote a LinkedIn source folder for 2 investors to {self.root / 'cli'}", lines[-1])
        self.assertEqual(5, len([line for line in lines if line.startswith("Skipped entry")]))

    def test_command_line_refuses_unusable_investor_files(self) -> None:
        not_json = self.root / "bad.json"
        not_json.write_text("{nope", encoding="utf-8")
        not_list = self.root / "object.json"
        not_list.write_text('{"name": "x"}', encoding="utf-8")
        for path, expected in ((self.root / "missing.json", "cannot read"), (not_json, "not valid JSON"),
                               (not_list, "does not hold a JSON list")):
            with self.subTest(path=path.name):
                result = self.run_cli("--investors", str(path), "--out", str(self.root / "never"))
                self.assertEqual(2, result.returncode)
                self.assertIn(expected, result.stderr)
        self.assertFalse((self.root / "never").exists())


class GeneratedSourceEndToEndTest(ScriptTestCase):
    """The scripts read the generated folder as they would read LinkedIn."""

    def setUp(self) -> None:
        super().setUp()
        generate_demo_source(INVESTORS, self.source)
        self.backend.add("onboarding_profiles", {"user_id": USER, "company_name": "PayFlow", "industry": "Fintech",
                                                 "company_description": "Payments for platforms"})

    def test_research_warm_intros_and_inbox_work_on_the_demo_folder(self) -> None:
        links = [INVESTORS[0]["linkedin"], INVESTORS[1]["linkedin_url"]]
        research = self.run_script("linkedin_automation", links_argument(*links))
        self.assertEqual([f"PROGRESS:COMPLETE:{link}" for link in links], research.progress("COMPLETE"))
        warm = self.run_script("LinkedIn_WarmIntro_Researcher", links_argument(*links))
        self.assertEqual(2, warm.summary()["total_successful"], warm.lines)
        inbox = self.run_script("inbox_draft_agent", USER_ID, "--collect-messages")
        self.assertEqual(0, inbox.returncode, inbox.lines)
        self.assertEqual(2, len(self.backend.rows("chat_threads")))
        drafts = self.backend.rows("message_drafts")
        self.assertEqual(1, len(drafts), "one demo conversation ends with the investor's message")
        participants = {row["chat_id"]: row for row in self.backend.rows("chat_participants")
                        if row["profile_name"] == "Jane Doe"}
        self.assertIn(drafts[0]["chat_id"], participants)


if __name__ == "__main__":
    unittest.main()
