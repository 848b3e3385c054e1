"""Running the automation scripts as child processes against the fake backend and a temp source folder."""

from __future__ import annotations

import json
import os
import signal
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from tests.scripts.fake_backend import FakeBackend

REPO = Path(__file__).resolve().parents[2]
SCRIPTS = REPO / "Scripts"
USER_ID = "0F8FAD5B-D9CB-469F-A165-70867728950E"
USER = USER_ID.lower()
TOKEN = "access-token-1"
ANON_KEY = "anon-key-123"

sys.path.insert(0, str(SCRIPTS))


@dataclass
class ScriptResult:
    returncode: int
    lines: list[str]
    stderr: str

    def progress(self, phase: str) -> list[str]:
        """The progress lines of one phase, e.g. progress("COMPLETE")."""
        prefix = f"PROGRESS:{phase}"
        return [line for line in self.lines if line == prefix or line.startswith(prefix + ":")]

    def summary(self) -> dict[str, Any]:
        found = [line for line in self.lines if line.startswith('{"total_processed":')]
        assert len(found) == 1, f"expected one summary line in {self.lines}"
        return json.loads(found[0])


class ScriptTestCase(unittest.TestCase):
    """A fake backend and an empty LinkedIn source folder for each test."""

    def setUp(self) -> None:
        self.backend = FakeBackend()
        self.addCleanup(self.backend.stop)
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.source = Path(temp.name) / "linkedin"
        self.source.mkdir()

    def environment(self, **overrides: str | None) -> dict[str, str]:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
               "PYTHONUNBUFFERED": "1", "SUPABASE_URL": self.backend.url, "SUPABASE_KEY": ANON_KEY,
               "SUPABASE_AUTH_TOKEN": TOKEN, "USER_ID": USER_ID,
               "DORIZOZO_LINKEDIN_SOURCE": str(self.source), "DORIZOZO_DELAY_SCALE": "0"}
        for key, value in overrides.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def run_script(self, name: str, *args: str, **env: str | None) -> ScriptResult:
        completed = subprocess.run([sys.executable, str(SCRIPTS / f"{name}.py"), *args],
                                   env=self.environment(**env), capture_output=True, text=True,
                                   encoding="utf-8", timeout=30)
        return ScriptResult(completed.returncode, completed.stdout.splitlines(), completed.stderr)

    def stop_after_first_completion(self, name: str, *args: str, **env: str | None) -> tuple[int, str]:
        """Runs the script and sends it SIGTERM once it reports its first PROGRESS:COMPLETE line;
        returns its exit status and what it wrote after that line."""
        child = subprocess.Popen([sys.executable, str(SCRIPTS / f"{name}.py"), *args], env=self.environment(**env),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="utf-8")
        assert child.stdout is not None
        for line in child.stdout:
            if line.startswith("PROGRESS:COMPLETE:"):
                child.send_signal(signal.SIGTERM)
                break
        rest, _ = child.communicate(timeout=30)
        return child.returncode, rest

    def write_source(self, relative: str, value: Any) -> Path:
        path = self.source / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(json.dumps(value), encoding="utf-8")
        return path

    def write_profile(self, slug: str, **fields: Any) -> str:
        link = f"https://www.linkedin.com/in/{slug}"
        self.write_source(f"profiles/{slug}.json", {"profile_url": link, **fields})
        return link

    def sent(self, kind: str) -> list[dict[str, Any]]:
        path = self.source / "sent" / f"{kind}.jsonl"
        if not path.exists():
            return []
        return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines()]

    def assert_no_secret_printed(self, result: ScriptResult) -> None:
        output = "\n".join(result.lines) + result.stderr
        for secret in (TOKEN, ANON_KEY, "refresh-1", "sk-test-key"):
            self.assertNotIn(secret, output)


def links_argument(*links: str) -> str:
    return json.dumps([{"linkedin_url": link} for link in links])
