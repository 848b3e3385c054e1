"""The output line protocol that the application reads from the scripts.

Every line is written whole and flushed at once: the application splits what it
reads into lines without carrying partial lines over from one read to the next.
"""

from __future__ import annotations

import json
import sys
from typing import Any, TextIO

PROGRESS_PREFIX = "PROGRESS:"
FINAL_SIGNAL = "PROCESS_COMPLETE_FINAL_SIGNAL"
# The last field of an "ERROR" or "FAILED" line: "cause=<code>", why it failed in a word the app
# words for the founder. Lines without it stay readable: the app takes them as a script failure.
CAUSE_FIELD = "cause="


class Cause:
    """The cause codes of the protocol."""

    PROFILE_NOT_IN_SOURCE = "profile_not_in_source"
    NOT_A_PROFILE_LINK = "not_a_profile_link"
    SOURCE_UNSET = "source_unset"
    SOURCE_MISSING = "source_missing"
    SOURCE_UNUSABLE = "source_unusable"
    BACKEND_UNREACHABLE = "backend_unreachable"
    BACKEND_REFUSED = "backend_refused"
    BACKEND_FAILED = "backend_failed"
    BACKEND_UNREADABLE = "backend_unreadable"
    SESSION_EXPIRED = "session_expired"
    AI_FAILED = "ai_failed"
    SETTINGS_MISSING = "settings_missing"
    NOT_RESEARCHED = "not_researched"
    SEVERAL = "several_causes"
    SCRIPT_FAILED = "script_failed"


def cause_of(problem: BaseException) -> str:
    """The cause code an exception carries, or the script's own failure."""
    cause = getattr(problem, "cause", None)
    return cause if isinstance(cause, str) and cause else Cause.SCRIPT_FAILED

# Text from data (names, links, error texts) must never be read as a protocol line.
_NEUTRALISED = (
    (PROGRESS_PREFIX, "PROGRESS%3A"),
    (FINAL_SIGNAL, "PROCESS_COMPLETE_FINAL%5FSIGNAL"),
)


def one_line(value: Any) -> str:
    """The value as text on a single line, with protocol markers defused."""
    text = " ".join(str(value).splitlines()).strip()
    for marker, replacement in _NEUTRALISED:
        text = text.replace(marker, replacement)
    return text


def message_field(value: Any) -> str:
    """Free text for the last field of a progress line: readers cut fields at ":"."""
    return one_line(value).replace(":", " -")


class Protocol:
    """Writes protocol lines to standard output, one flushed write per line."""

    def __init__(self, stream: TextIO | None = None) -> None:
        self._stream = stream if stream is not None else _utf8_stdout()

    def line(self, text: Any) -> None:
        """An ordinary line (the application shows it in its browser log)."""
        self._write(one_line(text))

    def progress(self, phase: str, *fields: Any) -> None:
        """A progress line "PROGRESS:<phase>:<field>:...". Links may keep their ":"."""
        parts = [phase, *(one_line(field) for field in fields)]
        self._write(PROGRESS_PREFIX + ":".join(parts))

    def error(self, cause: str, message: Any, link: str = "") -> None:
        """"PROGRESS:ERROR:[<link>:]<message>:cause=<code>": one item failed, or the run with no link."""
        fields = [link] if link else []
        self.progress("ERROR", *fields, message_field(message), CAUSE_FIELD + cause)

    def failed(self, cause: str, message: Any) -> None:
        """"PROGRESS:FAILED:<message>:cause=<code>": nothing went through, and why."""
        self.progress("FAILED", message_field(message), CAUSE_FIELD + cause)

    def final_signal(self) -> None:
        self._write(FINAL_SIGNAL)

    def summary(self, summary: dict[str, Any]) -> None:
        """The final JSON summary on one line; the first key must stay "total_processed"."""
        self._write(json_line(summary))

    def _write(self, text: str) -> None:
        self._stream.write(text + "\n")
        self._stream.flush()


def json_line(value: Any) -> str:
    """Compact one-line JSON whose strings cannot carry a protocol marker.

    Writing the colon of "PROGRESS:" as a JSON escape keeps the decoded value
    unchanged while the raw line no longer contains the marker.
    """
    # ASCII escapes also keep Unicode line separators out of the raw line.
    text = json.dumps(value, ensure_ascii=True)
    return text.replace(PROGRESS_PREFIX, "PROGRESS\\u003a")


def _utf8_stdout() -> TextIO:
    stream = sys.stdout
    reconfigure = getattr(stream, "reconfigure", None)
    if reconfigure is not None:
        reconfigure(encoding="utf-8", errors="replace")
    return stream
