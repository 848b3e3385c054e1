"""The local LinkedIn source folder that stands in for LinkedIn itself.

The scripts cannot reach LinkedIn from here; what they would read there they read
from the folder named by DORIZOZO_LINKEDIN_SOURCE, and what they would send they
append to its "sent" folder. SOURCE_FORMAT.md beside the scripts describes the layout.
"""

from __future__ import annotations

import json
import os
import re
import urllib.parse
from datetime import datetime, timezone
from pathlib import Path
from typing import Any, Mapping

from .protocol import Cause
from .settings import SOURCE_VARIABLE

PROFILE_MARKER = "linkedin.com/in/"
_SLUG = re.compile(r"[\w\-.]+")


class SourceError(Exception):
    """The source folder is missing or holds something unreadable; safe to print."""

    def __init__(self, text: str, cause: str = Cause.SOURCE_UNUSABLE) -> None:
        super().__init__(text)
        self.cause = cause


def profile_slug(link: str) -> str | None:
    """The profile's file name stem: the path name after "/in/", decoded and lower-cased.

    Links that are not LinkedIn profile links, and path names that could leave the
    folder (such as ".."), have no slug.
    """
    text = link.strip()
    position = text.lower().find(PROFILE_MARKER)
    if position < 0:
        return None
    rest = text[position + len(PROFILE_MARKER):]
    rest = re.split(r"[/?#]", rest, maxsplit=1)[0]
    slug = urllib.parse.unquote(rest).strip().lower()
    if not _SLUG.fullmatch(slug) or slug.startswith("."):
        return None
    return slug


def configured_source(environ: Mapping[str, str] | None = None) -> "LinkedInSource":
    """The source folder of the environment, or a SourceError that says what is wrong."""
    env = os.environ if environ is None else environ
    folder = env.get(SOURCE_VARIABLE, "").strip()
    if not folder:
        raise SourceError(f"No LinkedIn source folder is configured (set {SOURCE_VARIABLE})", Cause.SOURCE_UNSET)
    path = Path(folder).expanduser()
    if not path.is_dir():
        raise SourceError(f"LinkedIn source folder {path} does not exist ({SOURCE_VARIABLE})", Cause.SOURCE_MISSING)
    return LinkedInSource(path)


class LinkedInSource:
    def __init__(self, root: Path) -> None:
        self.root = root

    def profile(self, link: str) -> dict[str, Any] | None:
        """The profile page of a link, or None when the folder has none."""
        slug = profile_slug(link)
        return None if slug is None else self._object(Path("profiles") / f"{slug}.json")

    def mutual_connections(self, link: str) -> list[dict[str, Any]] | None:
        """The mutual connections with a profile, or None when the folder has no list for it."""
        slug = profile_slug(link)
        return None if slug is None else self._connections_of(slug)

    def known_connection(self, link: str) -> dict[str, Any] | None:
        """A mutual connection with this link, taken from any connection list."""
        slug = profile_slug(link)
        folder = self.root / "connections"
        if slug is None or not folder.is_dir():
            return None
        for path in sorted(folder.glob("*.json")):
            for person in self._connections_of(path.stem) or []:
                if profile_slug(str(person.get("profile_url", ""))) == slug:
                    return person
        return None

    def _connections_of(self, slug: str) -> list[dict[str, Any]] | None:
        found = self._object(Path("connections") / f"{slug}.json")
        if found is None:
            return None
        people = found.get("mutual_connections", [])
        if not isinstance(people, list) or not all(isinstance(p, dict) for p in people):
            raise SourceError(f"connections/{slug}.json has no list of mutual connections")
        return people

    def account(self) -> dict[str, Any]:
        """The founder's own LinkedIn identity ({} when the folder does not say)."""
        return self._object(Path("account.json")) or {}

    def conversations(self, problems: list[str] | None = None) -> list[dict[str, Any]]:
        """The inbox's conversations. Unreadable files are skipped and described in
        `problems` when a list is given; without one they raise SourceError."""
        folder = self.root / "inbox"
        if not folder.is_dir():
            return []
        found = []
        for path in sorted(folder.glob("*.json")):
            try:
                conversation = self._object(Path("inbox") / path.name)
            except SourceError as problem:
                if problems is None:
                    raise
                problems.append(str(problem))
                continue
            if conversation is not None:
                conversation.setdefault("id", path.stem)
                found.append(conversation)
        return found

    def conversation(self, chat_id: str) -> dict[str, Any] | None:
        readable = self.conversations(problems=[])
        return next((c for c in readable if str(c.get("id")) == chat_id), None)

    def record_sent(self, kind: str, record: dict[str, Any]) -> None:
        """Appends what would have been sent to sent/<kind>.jsonl, one JSON object per line."""
        folder = self.root / "sent"
        try:
            folder.mkdir(exist_ok=True)
            line = json.dumps({**record, "sent_at": utc_now_text()}, ensure_ascii=False) + "\n"
            with open(folder / f"{kind}.jsonl", "a", encoding="utf-8") as sent:
                sent.write(line)
        except OSError as error:
            raise SourceError(f"Could not record the sent item in sent/{kind}.jsonl ({error.strerror})") from None

    def _object(self, relative: Path) -> dict[str, Any] | None:
        path = self.root / relative
        try:
            with open(path, encoding="utf-8") as stream:
                value = json.load(stream)
        except FileNotFoundError:
            return None
        except (OSError, ValueError):
            raise SourceError(f"{relative.as_posix()} in the LinkedIn source folder is not readable JSON") from None
        if not isinstance(value, dict):
            raise SourceError(f"{relative.as_posix()} in the LinkedIn source folder is not a JSON object")
        return value


def utc_now_text() -> str:
    return datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def parse_time(text: Any) -> datetime | None:
    """An ISO 8601 time with a zone (a trailing Z included), or None."""
    if not isinstance(text, str) or not text.strip():
        return None
    try:
        moment = datetime.fromisoformat(text.strip().replace("Z", "+00:00"))
    except ValueError:
        return None
    return moment if moment.tzinfo else moment.replace(tzinfo=timezone.utc)
