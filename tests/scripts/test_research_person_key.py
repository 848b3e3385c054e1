"""The research run finds the founder's row of a person by the person's key, as the servers store
it: the key function agrees with the servers' cases, and against the real embedded backend (this
build's tool, and a release build's when DORIZOZO_RELEASE_BACKEND names one) a row stored under
another form of the link, percent-encoded or not, is updated rather than refused as a second row.
"""

from __future__ import annotations

import json
import os
import re
import subprocess
import tempfile
import unittest
import urllib.request
from pathlib import Path
from typing import Any

from tests.scripts.support import REPO, ScriptTestCase

from dorizozo_automation.profile_key import profile_key

PROFILE_KEY_CASES = REPO / "tests" / "backend_server" / "profile_key_cases.json"


def server_builds() -> list[tuple[str, str]]:
    tool = os.environ.get("DORIZOZO_BACKEND_TOOL") or str(REPO / "build" / "backend" / "dorizozo-backend")
    builds = [("this build", tool)]
    if os.environ.get("DORIZOZO_RELEASE_BACKEND"):
        builds.append(("release build", os.environ["DORIZOZO_RELEASE_BACKEND"]))
    return builds


class EmbeddedServer:
    """dorizozo-backend serving a temporary data folder on a free port of 127.0.0.1."""

    def __init__(self, tool: str) -> None:
        self.folder = tempfile.TemporaryDirectory()
        self.process = subprocess.Popen([tool, "serve", "--data", self.folder.name], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        assert self.process.stdout is not None
        printed = ""
        for line in self.process.stdout:
            printed += line
            found = re.search(r"listening on (http://127\.0\.0\.1:\d+)\nAnonymous key: (\S+)\n", printed)
            if found:
                self.url, self.key = found.group(1), found.group(2)
                return
        raise AssertionError(f"the server did not start: {printed}")

    def stop(self) -> None:
        self.process.kill()
        self.process.wait(timeout=30)
        assert self.process.stdout is not None
        self.process.stdout.close()
        self.folder.cleanup()

    def call(self, method: str, path: str, body: Any = None, token: str | None = None) -> tuple[int, Any]:
        headers = {"apikey": self.key, "Content-Type": "application/json", "Prefer": "return=representation"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.url + path, data=data, method=method, headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=30) as answer:
                return answer.status, json.loads(answer.read() or b"null")
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read() or b"null")


class ProfileKeyTest(unittest.TestCase):
    def test_the_scripts_key_every_form_as_the_servers_do(self) -> None:
        for link, key in json.loads(PROFILE_KEY_CASES.read_text(encoding="utf-8"))["cases"]:
            with self.subTest(link=link):
                self.assertEqual(key, profile_key(link))


class ResearchOnTheEmbeddedBackendTest(ScriptTestCase):
    # The founder's row as stored, the link the research run is given, and the profile's file stem.
    CASES = [
        ("percent-encoded, upper-case hex", "https://www.linkedin.com/in/%E7%8E%8B%E8%8A%B3",
         "https://www.linkedin.com/in/王芳", "王芳"),
        ("percent-encoded, lower-case hex, no scheme", "linkedin.com/in/%e6%9d%8e%e5%a8%9c/",
         "https://www.linkedin.com/in/李娜", "李娜"),
        ("written out on a country host, researched percent-encoded", "https://cn.linkedin.com/in/张伟?trk=x",
         "https://www.linkedin.com/in/%E5%BC%A0%E4%BC%9F", "张伟"),
        ("an accented capital", "https://www.linkedin.com/in/Élodie-Roux",
         "https://www.linkedin.com/in/%C3%A9lodie-roux", "élodie-roux"),
    ]

    def test_a_row_stored_under_another_form_of_the_link_is_updated_and_keeps_its_outreach(self) -> None:
        for stem in {case[3] for case in self.CASES}:
            self.write_source(f"profiles/{stem}.json", {"name": f"Researched {stem}", "headline": "Angel investor"})
        self.write_source("account.json", {"name": "Demo Founder"})
        for label, tool in server_builds():
            with self.subTest(build=label):
                self.assertTrue(Path(tool).is_file(), f"{tool} is missing: build it with ./dev build")
                server = EmbeddedServer(tool)
                self.addCleanup(server.stop)
                status, session = server.call("POST", "/auth/v1/signup",
                                              {"email": "founder@example.com", "password": "a long passphrase"})
                self.assertEqual(200, status, session)
                token, user = session["access_token"], session["user"]["id"]
                server.call("POST", "/rest/v1/onboarding_profiles", {"company_name": "PayFlow"}, token)
                for case_label, stored, _, _ in self.CASES:
                    status, answer = server.call("POST", "/rest/v1/linkedin_profiles",
                                                 {"profile_url": stored, "name": "Typed", "outreach_status": "connection request sent",
                                                  "contacted": "Contacted", "contact": True,
                                                  "linkedin_connection_request": "Founder's request"}, token)
                    self.assertEqual(201, status, (case_label, answer))

                links = [case[2] for case in self.CASES]
                result = self.run_script("linkedin_automation", json.dumps([{"linkedin_url": link} for link in links]),
                                         SUPABASE_URL=server.url, SUPABASE_KEY=server.key, SUPABASE_AUTH_TOKEN=token,
                                         USER_ID=user)
                self.assertEqual([f"PROGRESS:COMPLETE:{link}" for link in links], result.progress("COMPLETE"), result.lines)
                self.assertEqual([], result.progress("ERROR"))

                status, rows = server.call("GET", "/rest/v1/linkedin_profiles?select=*", token=token)
                self.assertEqual(200, status)
                by_key = {row["profile_key"]: row for row in rows}
                self.assertEqual(len(self.CASES), len(rows), "no second row of a person")
                for case_label, _, link, stem in self.CASES:
                    row = by_key[profile_key(link)]
                    self.assertEqual((f"Researched {stem}", "Angel investor", "connection request sent", "Contacted", True),
                                     (row["name"], row["headline"], row["outreach_status"], row["contacted"], row["contact"]),
                                     case_label)


if __name__ == "__main__":
    unittest.main()
