"""An in-process stand-in for the backend's REST protocol and the AI service, for script tests.

It serves /rest/v1/<table> (select with eq, neq, lt, lte, gt, gte, in and is filters,
order, limit and offset; insert and upsert; update; delete) over in-memory tables,
/auth/v1/token for refreshing a session, and /v1/chat/completions with canned answers.
Every request is recorded with its raw query, headers and body.

Started on its own it serves until interrupted, as an AI service for trying the app without an
AI account (its answers are canned, the same for every investor):

    python3 tests/scripts/fake_backend.py --port 8765
"""

from __future__ import annotations

import argparse
import json
import re
import sys
import threading
import urllib.parse
import uuid
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from typing import Any, Callable

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "Scripts"))
from dorizozo_automation.profile_key import profile_key  # noqa: E402  (the scripts' folder is on the path now)

CONTROL_PARAMS = {"select", "order", "limit", "offset", "on_conflict"}
# Columns the servers fill from another one, which clients may read but never write; and the
# table whose owner keeps one row per person among the rows not archived (409 for a second one).
SERVER_FILLED = {("linkedin_profiles", "profile_key"): ("profile_url", lambda link: profile_key(link) or None)}
PERSON_TABLE = "linkedin_profiles"

# The columns the scripts may touch, as the application's row types name them; a request
# naming any other column of these tables fails as it would on the real servers.
SCHEMA = {
    "linkedin_profiles": set("""id profile_url name company status outreach_status feedback reason short_reason
        website poc_first_name poc_last_name poc_email poc_reason poc_linkedin linkedin_connection_request
        linkedin_coldoutreach email_cold_message linkedin_followup_1 email_followup_1 linkedin_followup_2
        email_followup_2 linkedin_followup_3 email_followup_3 deal_company_name deal_company_website
        deal_continent deal_country investor_image profile_image contact experiences education headline
        location current_position summary profile_summary detailed_experience_education_summary archived
        final_similarity_score raw_apollo_people_data raw_apollo_company_data user_id warm_connections_all
        contacted Last_message_status created_at updated_at profile_key""".split()),
    "mutual_connections": set("""id user_id profile_id name position profile_url image_url image_bucket_url
        extracted_by_url contact contact_status created_at""".split()),
    "chat_threads": set("""id user_id created_at last_message_sent_at archived reminder_due_date reminder_repeat
        reminder_interval_days reminder_task_text""".split()),
    "chat_participants": set("id chat_id profile_id user_id profile_name profile_link image_url".split()),
    "messages": set("""id chat_id sequence_number sender_profile_id sender_side timestamp_display text user_id
        created_at""".split()),
    "message_drafts": set("id chat_id draft_text created_by user_id created_at".split()),
    "scheduled_messages": set("id chat_id draft_text scheduled_send_time is_sent user_id created_at created_by".split()),
    "outreach_sequences": set("id user_id sequence_order message_title message_blocks delay_days".split()),
}


@dataclass
class Recorded:
    method: str
    path: str
    raw_query: str
    params: list[tuple[str, str]]
    headers: dict[str, str]
    body: Any

    @property
    def table(self) -> str:
        return self.path.rsplit("/", 1)[-1]

    def param(self, name: str) -> str | None:
        return next((value for key, value in self.params if key == name), None)


@dataclass
class FakeBackend:
    tokens: set[str] = field(default_factory=lambda: {"access-token-1"})
    refresh_tokens: dict[str, str] = field(default_factory=dict)
    tables: dict[str, list[dict[str, Any]]] = field(default_factory=dict)
    requests: list[Recorded] = field(default_factory=list)
    failures: dict[tuple[str, str], int] = field(default_factory=dict)
    ai_answer: Callable[[dict[str, Any]], str] | None = None
    # 0: any free port.
    port: int = 0

    def __post_init__(self) -> None:
        self._lock = threading.Lock()
        self._next_serial = 1
        self._server = ThreadingHTTPServer(("127.0.0.1", self.port), _handler_for(self))
        self._thread = threading.Thread(target=self._server.serve_forever, kwargs={"poll_interval": 0.02},
                                        daemon=True)
        self._thread.start()

    @property
    def url(self) -> str:
        return f"http://127.0.0.1:{self._server.server_address[1]}"

    def stop(self) -> None:
        self._server.shutdown()
        self._server.server_close()

    def rows(self, table: str) -> list[dict[str, Any]]:
        with self._lock:
            return [dict(row) for row in self.tables.get(table, [])]

    def add(self, table: str, *rows: dict[str, Any]) -> None:
        with self._lock:
            for row in rows:
                self.tables.setdefault(table, []).append(_filled(table, self._with_id(table, dict(row))))

    def requests_to(self, table: str, method: str | None = None) -> list[Recorded]:
        return [r for r in self.requests if r.table == table and (method is None or r.method == method)]

    # --- request handling -------------------------------------------------------------------

    def handle(self, method: str, path: str, query: str, headers: dict[str, str], body: Any) -> tuple[int, Any]:
        params = urllib.parse.parse_qsl(query, keep_blank_values=True)
        recorded = Recorded(method, path, query, params, headers, body)
        with self._lock:
            self.requests.append(recorded)
            if path == "/v1/chat/completions":
                return self._chat(body)
            if path == "/auth/v1/token":
                return self._refresh(body)
            if not path.startswith("/rest/v1/"):
                return 404, {"message": "not found"}
            if headers.get("authorization", "").removeprefix("Bearer ") not in self.tokens:
                return 401, {"message": "JWT expired"}
            table = recorded.table
            status = self.failures.pop((method, table), None)
            if status is not None:
                return status, {"message": f"injected failure of {table}"}
            return self._table_request(method, table, params, headers, body)

    def _table_request(self, method: str, table: str, params: list[tuple[str, str]],
                       headers: dict[str, str], body: Any) -> tuple[int, Any]:
        unknown = _unknown_columns(table, params, body)
        if unknown:
            return 400, {"message": f"column {sorted(unknown)[0]} of {table} does not exist"}
        written = {key for row in (body if isinstance(body, list) else [body]) if isinstance(row, dict) for key in row}
        refused = sorted(column for column in written if (table, column) in SERVER_FILLED)
        if method in ("POST", "PATCH") and refused:
            return 400, {"code": "428C9", "message": f"column {refused[0]} is a generated column"}
        rows = self.tables.setdefault(table, [])
        filters = [(key, value) for key, value in params if key not in CONTROL_PARAMS]
        matching = [row for row in rows if all(_matches(row, key, value) for key, value in filters)]
        control = dict((key, value) for key, value in params if key in CONTROL_PARAMS)
        if method == "GET":
            return 200, _shape(matching, control)
        if method == "POST":
            written_rows = self._insert(table, body, control.get("on_conflict"), headers.get("prefer", ""))
            if written_rows is None:
                return 409, {"code": "23505", "message": "duplicate key value violates unique constraint"}
            return 201, written_rows
        if method == "PATCH":
            for row in matching:
                row.update(body)
                _filled(table, row)
            return 200, [dict(row) for row in matching]
        if method == "DELETE":
            self.tables[table] = [row for row in rows if row not in matching]
            return 204, None
        return 405, {"message": "method not allowed"}

    def _insert(self, table: str, body: Any, on_conflict: str | None, prefer: str) -> list[dict[str, Any]] | None:
        """The rows written; None when a row would be a second live row of one person."""
        written = []
        rows = [_filled(table, dict(row)) for row in (body if isinstance(body, list) else [body])]
        keys = [key.strip() for key in on_conflict.split(",")] if on_conflict else []

        def existing_of(row: dict[str, Any]) -> dict[str, Any] | None:
            return next((old for old in self.tables[table] if keys and all(old.get(k) == row.get(k) for k in keys)), None)

        new_rows = [row for row in rows if existing_of(row) is None or "merge-duplicates" not in prefer]
        if table == PERSON_TABLE and _second_of_a_person(self.tables[table], new_rows):
            return None
        for row in rows:
            existing = existing_of(row)
            if existing is not None and "merge-duplicates" in prefer:
                existing.update(row)
                written.append(dict(existing))
            else:
                stored = self._with_id(table, dict(row))
                self.tables[table].append(stored)
                written.append(dict(stored))
        return written

    def _with_id(self, table: str, row: dict[str, Any]) -> dict[str, Any]:
        if "id" not in row:
            if table == "messages":
                row["id"] = self._next_serial
                self._next_serial += 1
            else:
                row["id"] = str(uuid.uuid4())
        return row

    def _refresh(self, body: Any) -> tuple[int, Any]:
        new_token = self.refresh_tokens.get((body or {}).get("refresh_token", ""))
        if new_token is None:
            return 400, {"error_description": "Invalid Refresh Token"}
        self.tokens.add(new_token)
        return 200, {"access_token": new_token, "refresh_token": "refresh-2"}

    def _chat(self, body: Any) -> tuple[int, Any]:
        answer = self.ai_answer(body) if self.ai_answer else default_ai_answer(body)
        return 200, {"choices": [{"message": {"role": "assistant", "content": answer}}]}


def _second_of_a_person(stored: list[dict[str, Any]], new_rows: list[dict[str, Any]]) -> bool:
    """Whether the new rows would give an owner two live rows of one person."""
    seen = {(row.get("user_id"), row["profile_key"]) for row in stored if row.get("profile_key") and not row.get("archived")}
    for row in new_rows:
        if row.get("profile_key") and not row.get("archived"):
            person = (row.get("user_id"), row["profile_key"])
            if person in seen:
                return True
            seen.add(person)
    return False


def _filled(table: str, row: dict[str, Any]) -> dict[str, Any]:
    """The row with the columns the servers fill from another one."""
    for (filled_table, column), (source, rule) in SERVER_FILLED.items():
        if filled_table == table and source in row:
            row[column] = None if row[source] is None else rule(str(row[source]))
    return row


def _unknown_columns(table: str, params: list[tuple[str, str]], body: Any) -> set[str]:
    known = SCHEMA.get(table)
    if known is None:
        return set()
    named = {key for key, _ in params if key not in CONTROL_PARAMS}
    for key, value in params:
        if key == "select" and value != "*":
            named |= {name.strip() for name in value.split(",")}
        if key in ("order", "on_conflict"):
            named |= {part.strip().split(".")[0] for part in value.split(",")}
    for row in body if isinstance(body, list) else [body] if isinstance(body, dict) else []:
        named |= set(row)
    return named - known


# One answer to every question of the app's investor matching: an aspect's rating and the final
# recommendation read the fields they need from it.
MATCHING_ANSWER = ("RATING: 7\nREASONING: Fits the company.\nRECOMMENDATION: YES\nSCORE: 7\n"
                   "REASONING:\n\u2022 Backs companies like this one.")


def default_ai_answer(body: dict[str, Any]) -> str:
    system = body["messages"][0]["content"]
    if '"score"' in system:
        return 'Here you go: {"score": 0.82, "reason": "AI reason.", "short_reason": "AI short reason."}'
    if any("RATING:" in str(message.get("content", "")) or "RECOMMENDATION:" in str(message.get("content", ""))
           for message in body["messages"]):
        return MATCHING_ANSWER
    return "AI written text."


def _matches(row: dict[str, Any], column: str, expression: str) -> bool:
    op, _, value = expression.partition(".")
    actual = row.get(column)
    if op == "eq":
        return _text(actual) == value
    if op == "neq":
        return _text(actual) != value
    if op == "is":
        return _text(actual) == value
    if op == "in":
        return _text(actual) in parse_in_list(value)
    if op == "ilike":
        pattern = "".join(".*" if part == "*" else re.escape(part) for part in re.split(r"(\*)", value))
        return actual is not None and re.fullmatch(pattern, _text(actual), re.IGNORECASE | re.DOTALL) is not None
    if op in ("lt", "lte", "gt", "gte"):
        if actual is None:
            return False
        left, right = (float(actual), float(value)) if isinstance(actual, (int, float)) else (str(actual), value)
        return {"lt": left < right, "lte": left <= right, "gt": left > right, "gte": left >= right}[op]
    raise ValueError(f"operator {op} not supported by the fake")


def parse_in_list(text: str) -> list[str]:
    """Items of "(a,"b,c",...)": double-quoted items may hold commas and escaped quotes."""
    if not (text.startswith("(") and text.endswith(")")):
        raise ValueError(f"malformed in-list {text!r}")
    items, current, quoted, escaped, was_quoted = [], "", False, False, False
    for char in text[1:-1]:
        if escaped:
            current += char
            escaped = False
        elif char == "\\" and quoted:
            escaped = True
        elif char == '"':
            quoted = not quoted
            was_quoted = True
        elif char == "," and not quoted:
            items.append(current)
            current, was_quoted = "", False
        else:
            current += char
    if current or was_quoted or items:
        items.append(current)
    return items


def _text(value: Any) -> str:
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def _shape(rows: list[dict[str, Any]], control: dict[str, str]) -> list[dict[str, Any]]:
    order = control.get("order")
    if order:
        column, _, direction = order.partition(".")
        present = [row for row in rows if row.get(column) is not None]
        absent = [row for row in rows if row.get(column) is None]
        present.sort(key=lambda row: row[column], reverse=direction.startswith("desc"))
        rows = present + absent
    offset = int(control.get("offset", 0))
    rows = rows[offset:]
    if "limit" in control:
        rows = rows[:int(control["limit"])]
    columns = control.get("select", "*")
    if columns == "*":
        return [dict(row) for row in rows]
    names = [name.strip() for name in columns.split(",")]
    return [{name: row.get(name) for name in names} for row in rows]


def _handler_for(backend: FakeBackend) -> type[BaseHTTPRequestHandler]:
    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args: Any) -> None:
            pass

        def _serve(self) -> None:
            path, _, query = self.path.partition("?")
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length) if length else b""
            body = json.loads(raw) if raw else None
            headers = {key.lower(): value for key, value in self.headers.items()}
            status, answer = backend.handle(self.command, path, query, headers, body)
            payload = b"" if answer is None else json.dumps(answer).encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)

        do_GET = do_POST = do_PATCH = do_DELETE = _serve

    return Handler


def main() -> None:
    parser = argparse.ArgumentParser(description="Serves the scripts' fake backend and AI service on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8765, help="the port to listen on (0: any free port)")
    port = parser.parse_args().port
    backend = FakeBackend(port=port)
    print(f"Serving the fake backend and AI service on {backend.url} (Ctrl+C stops it)", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    finally:
        backend.stop()


if __name__ == "__main__":
    main()
