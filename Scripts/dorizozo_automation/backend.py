"""A small client of the backend's REST protocol, over urllib.

Tables live under /rest/v1/<table>; filters are query parameters "column=op.value";
writes ask for the written rows back. Every value is percent-encoded, and values
inside "in.(...)" lists are also double-quoted, so that data never changes the
shape of a query. Error texts carry the table and the server's message, never a
token or key.
"""

from __future__ import annotations

import json
import re
import urllib.error
import urllib.parse
import urllib.request
from typing import Any, Iterable, Sequence

from .protocol import Cause
from .settings import BackendSettings

PAGE_SIZE = 1000  # both servers return at most this many rows per request
_IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_OPERATORS = {"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "in", "is"}

Filter = tuple[str, str, Any]


class BackendError(Exception):
    """A failed backend request; the text is safe to print. Its cause follows from the HTTP status
    unless given: none is an unreachable backend."""

    def __init__(self, text: str, status: int | None = None, cause: str | None = None) -> None:
        super().__init__(text)
        self.status = status
        self.cause = cause or _cause_of_status(status)


def _cause_of_status(status: int | None) -> str:
    if status is None:
        return Cause.BACKEND_UNREACHABLE
    if status == 401:
        return Cause.SESSION_EXPIRED
    if status >= 500:
        return Cause.BACKEND_FAILED
    return Cause.BACKEND_REFUSED


def eq(column: str, value: Any) -> Filter:
    return (column, "eq", value)


def ilike(column: str, pattern: str) -> Filter:
    """A case-insensitive match; "*" in the pattern stands for any text."""
    return (column, "ilike", pattern)


def lte(column: str, value: Any) -> Filter:
    return (column, "lte", value)


def in_(column: str, values: Iterable[Any]) -> Filter:
    return (column, "in", list(values))


def is_(column: str, value: bool | None) -> Filter:
    return (column, "is", value)


def encode_query(params: Sequence[tuple[str, str]]) -> str:
    return "&".join(f"{urllib.parse.quote(key, safe='')}={urllib.parse.quote(value, safe='')}"
                    for key, value in params)


def filter_param(flt: Filter) -> tuple[str, str]:
    column, op, value = flt
    _check_identifier(column)
    if op not in _OPERATORS:
        raise ValueError(f"unknown filter operator {op!r}")
    if op == "in":
        return column, "in.(" + ",".join(_list_item(item) for item in value) + ")"
    if op == "is":
        if value not in (None, True, False):
            raise ValueError("'is' filters take null, true or false")
        return column, "is." + _scalar(value)
    return column, f"{op}.{_scalar(value)}"


class BackendClient:
    """Table reads and writes on behalf of the signed-in user."""

    def __init__(self, settings: BackendSettings, timeout: float = 30.0) -> None:
        self._settings = settings
        self._token = settings.token
        self._timeout = timeout

    def select(self, table: str, columns: str = "*", filters: Sequence[Filter] = (),
               order: str | None = None, limit: int | None = None,
               offset: int | None = None) -> list[dict[str, Any]]:
        params = [("select", columns), *(filter_param(f) for f in filters)]
        if order:
            params.append(("order", order))
        if limit is not None:
            params.append(("limit", str(limit)))
        if offset:
            params.append(("offset", str(offset)))
        return self._rows(self._request("GET", table, params))

    def select_all(self, table: str, columns: str = "*", filters: Sequence[Filter] = (),
                   order: str = "id.asc") -> list[dict[str, Any]]:
        """Every matching row, read page by page."""
        rows: list[dict[str, Any]] = []
        while True:
            page = self.select(table, columns, filters, order=order, limit=PAGE_SIZE, offset=len(rows))
            rows.extend(page)
            if len(page) < PAGE_SIZE:
                return rows

    def insert(self, table: str, rows: dict[str, Any] | list[dict[str, Any]]) -> list[dict[str, Any]]:
        return self._rows(self._request("POST", table, [], body=rows,
                                        prefer="return=representation"))

    def upsert(self, table: str, rows: dict[str, Any] | list[dict[str, Any]],
               on_conflict: str) -> list[dict[str, Any]]:
        for column in on_conflict.split(","):
            _check_identifier(column.strip())
        return self._rows(self._request(
            "POST", table, [("on_conflict", on_conflict)], body=rows,
            prefer="return=representation,resolution=merge-duplicates"))

    def update(self, table: str, values: dict[str, Any], filters: Sequence[Filter]) -> list[dict[str, Any]]:
        if not filters:
            raise ValueError("an update needs at least one filter")
        return self._rows(self._request("PATCH", table, [filter_param(f) for f in filters],
                                        body=values, prefer="return=representation"))

    def delete(self, table: str, filters: Sequence[Filter]) -> None:
        if not filters:
            raise ValueError("a delete needs at least one filter")
        self._request("DELETE", table, [filter_param(f) for f in filters])

    def _request(self, method: str, table: str, params: list[tuple[str, str]],
                 body: Any = None, prefer: str | None = None) -> Any:
        _check_identifier(table)
        url = f"{self._settings.url}/rest/v1/{table}"
        if params:
            url += "?" + encode_query(params)
        data = None if body is None else json.dumps(body).encode("utf-8")
        try:
            return self._send(method, url, data, prefer)
        except BackendError as error:
            if error.status == 401:
                # The refresh token belongs to the app, and each one is good for a single renewal:
                # spending it here would sign the app out. The app renews before every launch.
                raise BackendError(f"Backend request to {table} failed ({error}): the session expired "
                                   "during the run - start the run again from the app", 401) from None
            raise BackendError(f"Backend request to {table} failed ({error})", error.status, error.cause) from None

    def _send(self, method: str, url: str, data: bytes | None, prefer: str | None) -> Any:
        request = urllib.request.Request(url, data=data, method=method)
        request.add_header("Accept", "application/json")
        if data is not None:
            request.add_header("Content-Type", "application/json")
        if self._settings.api_key:
            request.add_header("apikey", self._settings.api_key)
        request.add_header("Authorization", f"Bearer {self._token}")
        if prefer:
            request.add_header("Prefer", prefer)
        try:
            with urllib.request.urlopen(request, timeout=self._timeout) as response:
                payload = response.read()
        except urllib.error.HTTPError as error:
            raise BackendError(f"HTTP {error.code}{_server_message(error)}", error.code) from None
        except (urllib.error.URLError, OSError) as error:
            reason = getattr(error, "reason", error)
            raise BackendError(f"backend not reachable at {_origin(url)} - {reason}") from None
        if not payload.strip():
            return None
        try:
            return json.loads(payload)
        except ValueError:
            raise BackendError("the backend answered with something that is not JSON", cause=Cause.BACKEND_UNREADABLE) from None

    @staticmethod
    def _rows(answer: Any) -> list[dict[str, Any]]:
        if answer is None:
            return []
        if isinstance(answer, dict):
            return [answer]
        if isinstance(answer, list) and all(isinstance(row, dict) for row in answer):
            return answer
        raise BackendError("the backend answered with rows of an unexpected shape", cause=Cause.BACKEND_UNREADABLE)


def _check_identifier(name: str) -> None:
    if not _IDENTIFIER.fullmatch(name):
        raise ValueError(f"not a table or column name: {name!r}")


def _scalar(value: Any) -> str:
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def _list_item(value: Any) -> str:
    text = _scalar(value)
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def _server_message(error: urllib.error.HTTPError) -> str:
    try:
        body = json.loads(error.read() or b"null")
    except ValueError:
        return ""
    if not isinstance(body, dict):
        return ""
    for key in ("message", "error_description", "msg", "error"):
        if isinstance(body.get(key), str) and body[key].strip():
            return " - " + " ".join(body[key].split())[:200]
    return ""


def _origin(url: str) -> str:
    parts = urllib.parse.urlsplit(url)
    host = parts.hostname or "?"
    return f"{parts.scheme}://{host}" + (f":{parts.port}" if parts.port else "")
