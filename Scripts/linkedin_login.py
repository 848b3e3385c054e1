"""Signs the automation in to LinkedIn.

Usage: linkedin_login.py
Environment: SUPABASE_URL, SUPABASE_KEY, USER_ID (optional), DORIZOZO_LINKEDIN_SOURCE.
Here the LinkedIn source folder stands in for the signed-in browser: with one configured the
login is confirmed at once; without one, signing in is not possible on this machine.
"""

from __future__ import annotations

from dorizozo_automation.profiles import page_text
from dorizozo_automation.protocol import Protocol, message_field
from dorizozo_automation.runs import run_script
from dorizozo_automation.source import SourceError, configured_source


def main(argv: list[str]) -> int:
    out = Protocol()
    try:
        source = configured_source()
        name = page_text(source.account(), "name")
    except SourceError as problem:
        out.progress("ERROR", message_field(f"LinkedIn login is not possible here - {problem}"))
        return 1
    out.line(f"LinkedIn login confirmed from the source folder{' for ' + name if name else ''}")
    out.progress("LOGIN_CONFIRMED")
    return 0


if __name__ == "__main__":
    run_script(main)
