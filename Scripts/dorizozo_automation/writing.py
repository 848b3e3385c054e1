"""The texts the scripts write: fit assessments, outreach messages, replies, intro requests.

With an AI key the AI service writes them. Without one, a template writer fills in
fixed wordings; its assessments say so in their reason texts, and its inbox drafts
carry the author "Template" instead of "AI".
"""

from __future__ import annotations

import json
import re
from dataclasses import dataclass
from typing import Any, Sequence

from .ai import AIClient, AIError, ai_from_environment

DEFAULT_CONNECTION_TEMPLATE = "Hi {{name}}, I noticed your work at {{company}} and would love to connect!"
DEFAULT_COLD_OUTREACH_TEMPLATE = (
    "Hi {{name}}, I saw your experience at {{company}} and wanted to reach out about an investment "
    "opportunity in our startup. Would you be open to a brief conversation?")
CONNECTION_NOTE_LIMIT = 300  # LinkedIn's limit for the note of a connection request

TEMPLATE_NOTICE = ("AI service not configured (OPENAI_API_KEY is not set) - "
                   "writing template-based texts instead")

_FOUNDER_FIELDS = ("company_name", "company_description", "industry", "business_details",
                   "product_description", "achievements", "competitive_advantage",
                   "funding_type", "funding_amount", "billboard")
_STOP_WORDS = frozenset("""about after also among based being build building business company
could every from have helps into just like make more most other over such than that their them
then there these they this those through very well were what when where which while will with
within would your years startup startups""".split())


@dataclass(frozen=True)
class Assessment:
    score: float
    reason: str
    short_reason: str


def make_writer() -> "AIWriter | TemplateWriter":
    client = ai_from_environment()
    return AIWriter(client) if client is not None else TemplateWriter()


def template_text(stored: Any) -> str:
    """A stored message template as plain text.

    Templates are stored as JSON lists of message blocks (their instructions are the
    text) or, when written by older screens, as the plain text itself.
    """
    if not isinstance(stored, str) or not stored.strip():
        return ""
    try:
        blocks = json.loads(stored)
    except ValueError:
        return stored.strip()
    if isinstance(blocks, list) and all(isinstance(b, dict) for b in blocks):
        return "\n".join(str(b.get("instructions", "")).strip() for b in blocks
                         if str(b.get("instructions", "")).strip())
    return stored.strip()


def first_name(full_name: Any) -> str:
    words = str(full_name or "").split()
    return words[0] if words else "there"


def fill_placeholders(template: str, person: dict[str, Any]) -> str:
    company = str(person.get("company") or "").strip() or "your firm"
    return template.replace("{{name}}", first_name(person.get("name"))).replace("{{company}}", company)


class TemplateWriter:
    """Fixed wordings for when no AI service is configured."""

    author = "Template"

    def assess(self, founder: dict[str, Any], profile: dict[str, Any]) -> Assessment:
        founder_terms = _terms(" ".join(str(founder.get(key) or "") for key in _FOUNDER_FIELDS))
        shared = sorted(founder_terms & _terms(_profile_text(profile)))[:5]
        name = str(profile.get("name") or "This investor")
        role = str(profile.get("headline") or profile.get("current_position") or "").strip()
        intro = f"{name} ({role})" if role else name
        if shared:
            score = min(0.9, 0.4 + 0.1 * len(shared))
            focus = ", ".join(shared)
            reason = (f"Template-based assessment (no AI service configured). {intro} shares these "
                      f"focus terms with your company description: {focus}.")
            short = f"Template-based: shared focus on {focus}"
        else:
            score = 0.3 if founder_terms else 0.5
            reason = (f"Template-based assessment (no AI service configured). No focus terms of your "
                      f"company description were found in the profile of {intro}.")
            short = "Template-based: no shared focus found"
        return Assessment(round(score, 2), reason, short)

    def outreach_message(self, template: str, founder: dict[str, Any], person: dict[str, Any],
                         limit: int | None = None) -> str:
        return _limited(fill_placeholders(template, person), limit)

    def inbox_reply(self, founder: dict[str, Any], partner_name: str,
                    transcript: Sequence[tuple[str, str]]) -> str:
        company = str(founder.get("company_name") or "").strip()
        about = f" about {company}" if company else ""
        return (f"Hi {first_name(partner_name)}, thank you for your message! I'd be glad to tell you "
                f"more{about}. Would you have time for a short call this week?")

    def intro_request(self, founder: dict[str, Any], connection_name: str,
                      investor_names: Sequence[str]) -> str:
        company = str(founder.get("company_name") or "").strip() or "my startup"
        whom = _joined(investor_names) or "investors in your network"
        return (f"Hi {first_name(connection_name)}, I hope you are well! I'm raising a round for "
                f"{company} and noticed you are connected with {whom}. Would you be open to "
                f"making an introduction?")


class AIWriter:
    """Texts written by the AI service."""

    author = "AI"

    def __init__(self, client: AIClient) -> None:
        self._client = client

    def assess(self, founder: dict[str, Any], profile: dict[str, Any]) -> Assessment:
        answer = self._client.chat_json(
            "You assess how well an investor fits a startup that is raising money. Answer with one "
            'JSON object: {"score": a number from 0 to 1, "reason": a paragraph, '
            '"short_reason": one sentence}.',
            f"Startup:\n{_founder_text(founder) or 'not described'}\n\nInvestor profile:\n{_profile_text(profile)}")
        try:
            score = min(1.0, max(0.0, float(answer["score"])))
            return Assessment(score, str(answer["reason"]).strip(), str(answer["short_reason"]).strip())
        except (KeyError, TypeError, ValueError):
            raise AIError("AI service answer lacked the score or the reasons") from None

    def outreach_message(self, template: str, founder: dict[str, Any], person: dict[str, Any],
                         limit: int | None = None) -> str:
        size = f" Keep it under {limit} characters." if limit else ""
        text = self._client.chat(
            "You write short, personal LinkedIn messages from a founder to an investor. Follow the "
            f"instructions of the template and answer with the message text only.{size}",
            f"Template:\n{template}\n\nFounder's company:\n{_founder_text(founder) or 'not described'}"
            f"\n\nInvestor:\n{_profile_text(person)}")
        return _limited(text, limit)

    def inbox_reply(self, founder: dict[str, Any], partner_name: str,
                    transcript: Sequence[tuple[str, str]]) -> str:
        lines = "\n".join(f"{speaker}: {text}" for speaker, text in transcript)
        context = str(founder.get("inbox_draft_context") or "").strip()
        knowledge = str(founder.get("knowledge_base_qa") or "").strip()
        return self._client.chat(
            "You draft the founder's next reply in a LinkedIn conversation. Answer with the reply "
            "text only, friendly and brief.",
            f"Founder's company:\n{_founder_text(founder) or 'not described'}\n\nAdditional context:\n"
            f"{context or 'none'}\n\nKnowledge base (JSON):\n{knowledge or '[]'}\n\n"
            f"Conversation with {partner_name}:\n{lines}")

    def intro_request(self, founder: dict[str, Any], connection_name: str,
                      investor_names: Sequence[str]) -> str:
        return self._client.chat(
            "You write a short LinkedIn message in which a founder asks a mutual connection for a warm "
            "introduction to investors. Answer with the message text only.",
            f"Founder's company:\n{_founder_text(founder) or 'not described'}\n\nConnection: "
            f"{connection_name}\nInvestors to be introduced to: {_joined(investor_names) or 'not named'}")


def funding_amount_text(stored: Any) -> str:
    """The funding amount as the app's message generator writes it for the AI.

    The app stores an amount as its digits grouped by "." in threes ("2.500.000"), which an
    English reader takes for 2.5; it is written in the shortest form that still says the exact
    amount ("2.5M", "1.25K"), else with every digit. Text in any other form is passed on as it is.
    """
    text = str(stored or "").strip()
    if not re.fullmatch(r"[0-9]{1,3}(?:\.[0-9]{3})+|[0-9]+", text):
        return text
    value = int(text.replace(".", ""))
    for unit, suffix in ((1_000_000, "M"), (1_000, "K")):
        if value >= unit and value % (unit // 100) == 0:
            fraction = f"{value % unit // (unit // 100):02d}".rstrip("0")
            return f"{value // unit}{'.' + fraction if fraction else ''}{suffix}"
    return str(value)


def _founder_text(founder: dict[str, Any]) -> str:
    def shown(key: str) -> str:
        return funding_amount_text(founder[key]) if key == "funding_amount" else founder[key]
    return "\n".join(f"{key}: {shown(key)}" for key in _FOUNDER_FIELDS
                     if isinstance(founder.get(key), str) and founder[key].strip())


def _profile_text(profile: dict[str, Any]) -> str:
    parts = [str(profile.get(key) or "") for key in
             ("name", "headline", "current_position", "company", "location", "summary")]
    for entry in _entries(profile.get("experiences")):
        parts.append(" ".join(str(entry.get(key) or "") for key in
                              ("position_title", "company_name", "description")))
    skills = profile.get("skills")
    if isinstance(skills, list):
        parts.extend(word for word in skills if isinstance(word, str))
    return "\n".join(part.strip() for part in parts if part.strip())


def _entries(value: Any) -> list[dict[str, Any]]:
    if isinstance(value, str):
        try:
            value = json.loads(value)
        except ValueError:
            return []
    return [entry for entry in value if isinstance(entry, dict)] if isinstance(value, list) else []


def _terms(text: str) -> set[str]:
    return {word for word in re.findall(r"[a-z][a-z\-]{3,}", text.lower()) if word not in _STOP_WORDS}


def _joined(names: Sequence[str]) -> str:
    names = [name for name in names if name]
    if len(names) <= 1:
        return "".join(names)
    return ", ".join(names[:-1]) + " and " + names[-1]


def _limited(text: str, limit: int | None) -> str:
    text = text.strip()
    if limit is None or len(text) <= limit:
        return text
    return text[:limit - 1].rstrip() + "…"
