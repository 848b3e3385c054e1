"""The LinkedIn inbox in the backend: collecting conversations, reading them, writing drafts.

Tables: chat_threads (one row per conversation, id = LinkedIn's thread id),
chat_participants, messages (ordered by sequence_number; sender_side "left" marks the
partner), message_drafts (one draft per conversation and user) and scheduled_messages.
Every read is scoped to the user and every written row carries the user's id.
"""

from __future__ import annotations

import uuid
from datetime import datetime, timedelta, timezone
from typing import Any, Sequence

from .backend import BackendClient, eq
from .profiles import page_text
from .source import parse_time, profile_slug, utc_now_text

DEFAULT_INBOX_DAYS = 7
PARTNER_SIDE = "left"
OWN_SIDE = "right"


def inbox_days(founder: dict[str, Any]) -> int:
    """Days of inbox history to work on ("days_inbox_to_process", 7 when unset)."""
    value = founder.get("days_inbox_to_process")
    try:
        days = int(str(value).strip()) if value is not None else DEFAULT_INBOX_DAYS
    except ValueError:
        return DEFAULT_INBOX_DAYS
    return days if days > 0 else DEFAULT_INBOX_DAYS


def within_days(moment: datetime | None, days: int) -> bool:
    """Unknown times count as recent: nothing is left out for lack of a date."""
    return moment is None or moment >= datetime.now(timezone.utc) - timedelta(days=days)


def last_sent_at(conversation: dict[str, Any]) -> datetime | None:
    times = [parse_time(m.get("sent_at")) for m in _messages_of(conversation)]
    known = [moment for moment in times if moment is not None]
    return max(known) if known else None


class Owner:
    """The founder as a participant of conversations, known by profile link and by name."""

    def __init__(self, founder: dict[str, Any], account: dict[str, Any]) -> None:
        link = page_text(founder, "linkedin_profile_url") or page_text(account, "profile_url") or ""
        self.slug = profile_slug(link)
        full = " ".join(part for part in (page_text(founder, "first_name"), page_text(founder, "last_name")) if part)
        self.name = (full or page_text(account, "name") or "").casefold()

    def is_owner(self, participant: dict[str, Any]) -> bool:
        slug = profile_slug(str(participant.get("profile_link") or ""))
        if self.slug and slug == self.slug:
            return True
        name = str(participant.get("profile_name") or "").strip().casefold()
        return bool(self.name) and name == self.name


class Inbox:
    def __init__(self, backend: BackendClient, user: str) -> None:
        self.backend = backend
        self.user = user

    def store_conversation(self, conversation: dict[str, Any]) -> int:
        """Adds a source conversation to the backend; returns how many new messages it brought."""
        chat_id = str(conversation["id"])
        self._store_thread(chat_id, last_sent_at(conversation))
        self._store_participants(chat_id, conversation.get("participants"))
        return self._store_messages(chat_id, _messages_of(conversation))

    def threads(self) -> list[dict[str, Any]]:
        rows = self.backend.select_all("chat_threads", "id,last_message_sent_at,archived",
                                       [eq("user_id", self.user)])
        return [row for row in rows if row.get("archived") is not True]

    def thread_exists(self, chat_id: str) -> bool:
        return bool(self.backend.select("chat_threads", "id", self._scope_thread(chat_id), limit=1))

    def messages(self, chat_id: str) -> list[dict[str, Any]]:
        return self.backend.select("messages", "sequence_number,sender_side,text", self._scope(chat_id),
                                   order="sequence_number.asc.nullslast")

    def partners(self, chat_id: str, owner: Owner) -> list[dict[str, Any]]:
        rows = self.backend.select("chat_participants", "profile_name,profile_link", self._scope(chat_id))
        return [row for row in rows if not owner.is_owner(row)]

    def chats_with_drafts(self) -> set[str]:
        rows = self.backend.select_all("message_drafts", "id,chat_id", [eq("user_id", self.user)])
        return {str(row.get("chat_id")) for row in rows}

    def chats_with_unsent_messages(self) -> set[str]:
        rows = self.backend.select_all("scheduled_messages", "id,chat_id",
                                       [eq("user_id", self.user), eq("is_sent", False)])
        return {str(row.get("chat_id")) for row in rows}

    def save_draft(self, chat_id: str, text: str, author: str) -> None:
        """Writes the conversation's one draft, replacing the text of an existing one."""
        existing = self.backend.select("message_drafts", "id", self._scope(chat_id), limit=1)
        values = {"draft_text": text, "created_by": author}
        if existing:
            self.backend.update("message_drafts", values, [eq("id", existing[0]["id"]), eq("user_id", self.user)])
        else:
            self.backend.insert("message_drafts", {"id": str(uuid.uuid4()), "chat_id": chat_id,
                                                   "user_id": self.user, **values})

    def add_sent_message(self, chat_id: str, text: str) -> None:
        """Records a message the founder sent as the conversation's newest line."""
        numbers = [row.get("sequence_number") for row in self.messages(chat_id)]
        next_number = max((n for n in numbers if isinstance(n, int)), default=0) + 1
        now = utc_now_text()
        self.backend.insert("messages", {
            "chat_id": chat_id, "user_id": self.user, "sequence_number": next_number,
            "sender_side": OWN_SIDE, "text": text, "timestamp_display": _display_time(parse_time(now)),
            "created_at": now})
        self.backend.update("chat_threads", {"last_message_sent_at": now}, self._scope_thread(chat_id))

    def _store_thread(self, chat_id: str, last_sent: datetime | None) -> None:
        sent_text = _iso(last_sent)
        if self.thread_exists(chat_id):
            if sent_text:
                self.backend.update("chat_threads", {"last_message_sent_at": sent_text}, self._scope_thread(chat_id))
            return
        self.backend.insert("chat_threads", {"id": chat_id, "user_id": self.user, "created_at": utc_now_text(),
                                             "last_message_sent_at": sent_text, "archived": False})

    def _store_participants(self, chat_id: str, participants: Any) -> None:
        stored = self.backend.select("chat_participants", "profile_name,profile_link", self._scope(chat_id))
        known = {_participant_key(row) for row in stored}
        new_rows = []
        for person in participants if isinstance(participants, list) else []:
            if not isinstance(person, dict) or _participant_key(person) in known:
                continue
            known.add(_participant_key(person))
            new_rows.append({
                "id": str(uuid.uuid5(uuid.NAMESPACE_URL, f"{self.user}/{chat_id}/{_participant_key(person)}")),
                "chat_id": chat_id, "user_id": self.user,
                "profile_id": page_text(person, "profile_id") or profile_slug(str(person.get("profile_link") or "")),
                "profile_name": page_text(person, "profile_name"),
                "profile_link": page_text(person, "profile_link"),
                "image_url": page_text(person, "image_url")})
        if new_rows:
            self.backend.insert("chat_participants", new_rows)

    def _store_messages(self, chat_id: str, messages: Sequence[dict[str, Any]]) -> int:
        known = {row.get("sequence_number") for row in
                 self.backend.select("messages", "sequence_number", self._scope(chat_id))}
        now = utc_now_text()
        new_rows = [{
            "chat_id": chat_id, "user_id": self.user, "sequence_number": number,
            "sender_profile_id": page_text(message, "sender_profile_id"),
            "sender_side": PARTNER_SIDE if message.get("sender_side") == PARTNER_SIDE else OWN_SIDE,
            "timestamp_display": page_text(message, "timestamp_display") or _display_time(parse_time(message.get("sent_at"))),
            "text": str(message.get("text") or ""), "created_at": now}
            for number, message in enumerate(messages, start=1) if number not in known]
        if new_rows:
            self.backend.insert("messages", new_rows)
        return len(new_rows)

    def _scope(self, chat_id: str) -> list:
        return [eq("chat_id", chat_id), eq("user_id", self.user)]

    def _scope_thread(self, chat_id: str) -> list:
        return [eq("id", chat_id), eq("user_id", self.user)]


def transcript(messages: Sequence[dict[str, Any]], partner_name: str) -> list[tuple[str, str]]:
    return [(partner_name if row.get("sender_side") == PARTNER_SIDE else "Me", str(row.get("text") or ""))
            for row in messages]


def partner_name(partners: Sequence[dict[str, Any]]) -> str:
    names = [str(p.get("profile_name")).strip() for p in partners if str(p.get("profile_name") or "").strip()]
    return ", ".join(dict.fromkeys(names)) or "there"


def _messages_of(conversation: dict[str, Any]) -> list[dict[str, Any]]:
    messages = conversation.get("messages")
    return [m for m in messages if isinstance(m, dict)] if isinstance(messages, list) else []


def _participant_key(person: dict[str, Any]) -> str:
    return profile_slug(str(person.get("profile_link") or "")) or str(person.get("profile_name") or "").strip().casefold()


def _iso(moment: datetime | None) -> str | None:
    return moment.astimezone(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ") if moment else None


def _display_time(moment: datetime | None) -> str | None:
    return moment.astimezone(timezone.utc).strftime("%b %d, %H:%M") if moment else None
