"""Turning a LinkedIn profile page of the source folder into a linkedin_profiles row."""

from __future__ import annotations

import json
from typing import Any

from .backend import BackendClient, eq
from .profile_key import profile_key

NOT_FOUND_MARK = "(Profile Not Found)"
NOT_FOUND_HEADLINE = "This LinkedIn profile no longer exists"

_EXPERIENCE_KEYS = ("position_title", "company_name", "date_range", "location", "description")
_EDUCATION_KEYS = ("institution_name", "degree", "field_of_study", "date_range")
_TEXT_COLUMNS = ("name", "company", "headline", "location", "current_position", "summary",
                 "website", "profile_image")


def page_text(page: dict[str, Any], key: str) -> str | None:
    value = page.get(key)
    return value.strip() if isinstance(value, str) and value.strip() else None


def researched_row(link: str, page: dict[str, Any]) -> dict[str, Any]:
    """The profile columns of a researched investor (scores and messages come separately).

    Absent values are written as null, so that researching a profile again clears
    what the profile no longer shows.
    """
    row: dict[str, Any] = {"profile_url": link}
    row.update({column: page_text(page, column) for column in _TEXT_COLUMNS})
    experiences = entries(page.get("experiences"), _EXPERIENCE_KEYS)
    education = entries(page.get("education"), _EDUCATION_KEYS)
    row["experiences"] = json.dumps(experiences, ensure_ascii=False)
    row["education"] = json.dumps(education, ensure_ascii=False)
    row["profile_summary"] = _profile_summary(page)
    row["detailed_experience_education_summary"] = _detailed_summary(experiences, education)
    enrichment = page.get("enrichment") if isinstance(page.get("enrichment"), dict) else {}
    row["raw_apollo_people_data"] = _json_text(enrichment.get("person"))
    row["raw_apollo_company_data"] = _json_text(enrichment.get("company"))
    return row


def not_found_row(link: str, page: dict[str, Any], slug: str) -> dict[str, Any]:
    """The row that tells the screens that a profile no longer exists."""
    name = page_text(page, "name") or slug
    return {"profile_url": link, "name": f"{name} {NOT_FOUND_MARK}", "headline": NOT_FOUND_HEADLINE,
            "reason": "The LinkedIn profile could not be found.",
            "short_reason": "Profile no longer exists", "final_similarity_score": 0}


def entries(value: Any, keys: tuple[str, ...]) -> list[dict[str, Any]]:
    """Work or education entries with text values only; the first two keys are always present."""
    if not isinstance(value, list):
        return []
    cleaned = []
    for entry in value:
        if not isinstance(entry, dict):
            continue
        item: dict[str, Any] = {key: str(entry.get(key) or "") for key in keys[:2]}
        item.update({key: entry[key] for key in keys[2:] if isinstance(entry.get(key), str)})
        cleaned.append(item)
    return cleaned


def save_researched_profile(backend: BackendClient, user: str, row: dict[str, Any]) -> None:
    """Updates the user's row for this person, or inserts a new one with fresh outreach flags.

    The backend keeps one row per person, found by the person's key as the servers store it
    (profile_key), so a row stored under another form of the link (letter case, "www." or not,
    a query, percent-encoding) is the one updated.
    """
    existing = _existing_row_id(backend, user, row["profile_url"])
    if existing:
        backend.update("linkedin_profiles", row, [eq("id", existing), eq("user_id", user)])
    else:
        backend.insert("linkedin_profiles", {**row, "user_id": user, "outreach_status": "not contacted",
                                             "contact": False, "archived": False})


def _existing_row_id(backend: BackendClient, user: str, link: str) -> str | None:
    """The user's row of the person the link names, a live one before a deleted (archived) one."""
    key = profile_key(link)
    if not key:
        return None
    rows = backend.select("linkedin_profiles", "id,archived", [eq("user_id", user), eq("profile_key", key)])
    rows.sort(key=lambda candidate: bool(candidate.get("archived")))
    return rows[0]["id"] if rows else None


def _profile_summary(page: dict[str, Any]) -> str | None:
    parts = [page_text(page, key) for key in ("name", "headline", "location")]
    parts = [part for part in parts if part]
    return " - ".join(parts) or None


def _detailed_summary(experiences: list[dict[str, Any]], education: list[dict[str, Any]]) -> str | None:
    lines = [f"{e['position_title']} at {e['company_name']}" + (f" ({e['date_range']})" if e.get("date_range") else "")
             for e in experiences]
    lines += [f"{e['degree']}, {e['institution_name']}" + (f" ({e['date_range']})" if e.get("date_range") else "")
              for e in education]
    return "\n".join(lines) or None


def _json_text(value: Any) -> str | None:
    return json.dumps(value, ensure_ascii=False) if isinstance(value, (dict, list)) else None
