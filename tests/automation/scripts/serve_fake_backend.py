"""Serves the scripts' fake backend for the bridge's end-to-end tests.

Prints the backend's address, then answers each line on standard input with the rows of the
table it names, as one JSON line. Ends when standard input closes.
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3]))

from tests.scripts.fake_backend import FakeBackend  # noqa: E402

user = sys.argv[1].lower()
backend = FakeBackend()
backend.add("onboarding_profiles", {"user_id": user, "company_name": "PayFlow", "industry": "Fintech",
                                    "company_description": "Payments infrastructure for SaaS platforms"})
print(backend.url, flush=True)
for line in sys.stdin:
    print(json.dumps(backend.rows(line.strip())), flush=True)
backend.stop()
