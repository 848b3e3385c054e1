"""The shape shared by the scripts that work through a list of LinkedIn profile links.

Such a script gets its links as one JSON argument (a list of objects with a
"linkedin_url" member), reports "START", then for each link "PROFILE" and one of
"COMPLETE", "SKIPPED" or "ERROR" (with its cause), and ends with its own closing lines and
the JSON summary; when nothing went through, a "FAILED" line with the run's cause comes before
them. One failing profile never stops the others.
"""

from __future__ import annotations

import json
import os
import signal
import sys
import traceback
from dataclasses import dataclass, field
from typing import Any, Callable, Sequence

from .ai import AIError
from .backend import BackendClient, BackendError, eq
from .protocol import Cause, Protocol, cause_of, message_field
from .settings import AUTH_TOKEN_FIRST, ConfigError, backend_settings, pause, user_id
from .source import LinkedInSource, SourceError, configured_source
from .writing import TEMPLATE_NOTICE, TemplateWriter, make_writer

# Failures that end one profile, or a whole run, with a message that is safe to print.
EXPECTED_FAILURES = (ConfigError, SourceError, BackendError, AIError)


class ArgumentError(Exception):
    cause = Cause.SCRIPT_FAILED


@dataclass(frozen=True)
class Outcome:
    status: str  # "complete", "skipped" or "error"
    detail: str = ""
    cause: str = ""  # of an error: a code of protocol.Cause

    @classmethod
    def complete(cls) -> "Outcome":
        return cls("complete")

    @classmethod
    def skipped(cls, detail: str) -> "Outcome":
        return cls("skipped", detail)

    @classmethod
    def error(cls, detail: str, cause: str = Cause.SCRIPT_FAILED) -> "Outcome":
        return cls("error", detail, cause)

    @classmethod
    def failure(cls, problem: BaseException) -> "Outcome":
        """The error of an expected failure, with the cause it carries."""
        return cls.error(str(problem), cause_of(problem))


@dataclass
class RunSummary:
    item_key: str = "linkedin_url"  # how failed items are named in "failed_profiles"
    processed: int = 0
    successful: int = 0
    skipped: int = 0
    failed: list[dict[str, str]] = field(default_factory=list)
    skipped_items: list[dict[str, str]] = field(default_factory=list)

    def add(self, link: str, outcome: Outcome) -> None:
        self.processed += 1
        if outcome.status == "complete":
            self.successful += 1
        elif outcome.status == "skipped":
            self.skipped += 1
            self.skipped_items.append({self.item_key: link, "reason": outcome.detail})
        else:
            self.failed.append({self.item_key: link, "error": outcome.detail, "cause": outcome.cause})

    def succeeded(self) -> bool:
        """True when there was nothing to do or at least one item went through."""
        return self.processed == 0 or bool(self.successful or self.skipped)

    def failure_reason(self) -> str:
        """Why the items failed, in words: the one reason they share, or the first of several."""
        reasons = list(dict.fromkeys(item["error"] for item in self.failed if item.get("error")))
        if not reasons:
            return "Nothing was processed"
        if len(reasons) == 1:
            return reasons[0]
        others = len(reasons) - 1
        return f"{reasons[0]} (and {others} other {'reason' if others == 1 else 'reasons'})"

    def failure_cause(self) -> str:
        """The cause the failed items share, or Cause.SEVERAL when they differ."""
        causes = set(item["cause"] for item in self.failed)
        if not causes:
            return Cause.SCRIPT_FAILED
        return causes.pop() if len(causes) == 1 else Cause.SEVERAL

    def as_dict(self) -> dict[str, Any]:
        return {"total_processed": self.processed, "total_successful": self.successful,
                "total_skipped": self.skipped, "failed_profiles": self.failed,
                "skipped_profiles": self.skipped_items}


def parse_links(argv: Sequence[str]) -> list[str]:
    """The links of the JSON argument, in order; an entry without a link becomes ""."""
    if len(argv) != 1:
        raise ArgumentError('Expected one argument - a JSON list of {"linkedin_url" ...} objects')
    try:
        entries = json.loads(argv[0])
    except ValueError:
        raise ArgumentError("The argument is not valid JSON") from None
    if not isinstance(entries, list):
        raise ArgumentError("The argument is not a JSON list")
    return [_link_of(entry) for entry in entries]


def _link_of(entry: Any) -> str:
    link = entry.get("linkedin_url") if isinstance(entry, dict) else entry
    return link.strip() if isinstance(link, str) else ""


class RunContext:
    """What a running script works with: output, source folder, backend, user, writer."""

    def __init__(self, out: Protocol, source: LinkedInSource | None, backend: BackendClient,
                 user: str) -> None:
        self.out = out
        self.source = source
        self.backend = backend
        self.user = user
        self._writer: Any = None
        self._founder: dict[str, Any] | None = None

    @property
    def writer(self) -> Any:
        if self._writer is None:
            self._writer = make_writer()
            if isinstance(self._writer, TemplateWriter):
                self.out.line(TEMPLATE_NOTICE)
        return self._writer

    @property
    def founder(self) -> dict[str, Any]:
        """The founder's onboarding_profiles row ({} when there is none yet)."""
        if self._founder is None:
            rows = self.backend.select("onboarding_profiles", "*", [eq("user_id", self.user)], limit=1)
            self._founder = rows[0] if rows else {}
        return self._founder

    @founder.setter
    def founder(self, row: dict[str, Any]) -> None:
        self._founder = row


def prepare_context(out: Protocol, token_names: Sequence[str], needs_source: bool,
                    user_argument: str | None = None) -> RunContext:
    """Checks the settings in the order a run needs them; raises with a printable reason."""
    source = configured_source() if needs_source else _optional_source()
    settings = backend_settings(token_names)
    return RunContext(out, source, BackendClient(settings), user_id(user_argument))


def _optional_source() -> LinkedInSource | None:
    try:
        return configured_source()
    except SourceError:
        return None


# The status of a run that stopped on request, as a shell reports an end by SIGTERM.
STOPPED_STATUS = 128 + signal.SIGTERM


class StopRequest:
    """Set by SIGTERM; a run stops before its next item, never inside one, so that what it has
    done is also reported."""

    def __init__(self) -> None:
        self.requested = False
        signal.signal(signal.SIGTERM, self._request)

    def _request(self, _signum: int, _frame: Any) -> None:
        self.requested = True


class LinkListScript:
    """A run over a list of profile links; subclasses handle one profile at a time."""

    token_names: Sequence[str] = AUTH_TOKEN_FIRST
    needs_source = True
    pause_seconds = 0.0  # pacing between profiles, as the browser automation would pace itself

    def __init__(self, argv: Sequence[str], out: Protocol | None = None) -> None:
        self.argv = list(argv)
        self.out = out if out is not None else Protocol()
        self.summary = RunSummary()
        self.current = 0  # the position of the profile being handled, from 1
        self.total = 0

    def run(self) -> int:
        try:
            links = parse_links(self.argv)
        except ArgumentError as problem:
            self.out.error(cause_of(problem), problem)
            self.finish(completed=False)
            return 2
        self.out.progress("START", len(links))
        self.total = len(links)
        if not links:
            self.finish(completed=True)
            return 0
        try:
            context = prepare_context(self.out, self.token_names, self.needs_source)
            self.on_ready(context)
        except EXPECTED_FAILURES as problem:
            for link in links:
                self._report(link, Outcome.failure(problem))
            self.report_failed_run()
            self.finish(completed=False)
            return 1
        for index, link in enumerate(links, start=1):
            if index > 1 and not self.stop_requested():
                pause(self.pause_seconds)
            if self.stop_requested():
                self.out.line(f"Stopped; {len(links) - index + 1} profile(s) left for the next run")
                self.finish(completed=False)
                return STOPPED_STATUS
            self.current = index
            self.out.progress("PROFILE", index, len(links), link)
            self._report(link, self._process_safely(context, link))
        if not self.succeeded():
            self.report_failed_run()
        self.finish(completed=True)
        return 0 if self.succeeded() else 1

    def succeeded(self) -> bool:
        return self.summary.succeeded()

    def report_failed_run(self) -> None:
        """The run's cause once nothing went through."""
        self.out.failed(self.summary.failure_cause(), self.summary.failure_reason())

    def stop_requested(self) -> bool:
        """Whether the run is to stop before its next profile."""
        return False

    def on_ready(self, context: RunContext) -> None:
        """Called once the settings are checked, before the first profile."""

    def process(self, context: RunContext, link: str) -> Outcome:
        raise NotImplementedError

    def finish(self, completed: bool) -> None:
        """Closing lines; `completed` is False when the run could not start its work."""
        self.out.summary(self.summary.as_dict())

    def _process_safely(self, context: RunContext, link: str) -> Outcome:
        if not link:
            return Outcome.error("Entry has no linkedin_url", Cause.NOT_A_PROFILE_LINK)
        try:
            return self.process(context, link)
        except EXPECTED_FAILURES as problem:
            return Outcome.failure(problem)

    def _report(self, link: str, outcome: Outcome) -> None:
        self.summary.add(link, outcome)
        if outcome.status == "complete":
            self.out.progress("COMPLETE", link)
        elif outcome.status == "skipped":
            self.out.line(f"Skipped {link} - {outcome.detail}")
            self.out.progress("SKIPPED", link)
        else:
            self.out.error(outcome.cause, outcome.detail, link)


def report_chat(out: Protocol, chat_id: str, outcome: Outcome) -> None:
    """The progress line of one conversation of an inbox run."""
    if outcome.status == "complete":
        out.progress("COMPLETE", chat_id)
    elif outcome.status == "skipped":
        out.progress("SKIPPED", chat_id)
    else:
        out.progress("ERROR", message_field(f"Conversation {chat_id} - {outcome.detail}"))


def run_script(main: Callable[[list[str]], int]) -> None:
    """Runs a script's main and exits with its status; an unexpected failure is one line, not a traceback."""
    try:
        status = main(sys.argv[1:])
    except Exception as problem:  # noqa: BLE001 - the last guard of a child process
        Protocol().error(Cause.SCRIPT_FAILED, f"Unexpected failure ({type(problem).__name__})")
        if os.environ.get("DORIZOZO_DEBUG"):
            traceback.print_exc()
        status = 1
    sys.exit(status)
