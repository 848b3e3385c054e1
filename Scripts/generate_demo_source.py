"""Writes an invented LinkedIn source folder that matches a list of investors.

Usage: generate_demo_source.py --investors FILE.json --out DIR [--reference-date YYYY-MM-DD]

FILE.json holds a JSON list of investors: objects with at least "name" and a LinkedIn
profile link ("linkedin", "linkedin_url" or "link"), and optionally the other columns of
angel_investors (primary_job_title, current_organization_name, organization_name,
company_name, location_identifiers, company_categories, description, company_website ...).
The folder gets a profile page and a list of mutual connections per investor, a few inbox
conversations and the founder's own account, as SOURCE_FORMAT.md describes. The content is
invented and deterministic: the same investors and reference date give the same files.
Message times lie in the days before the reference date (default: today, UTC).
"""

from __future__ import annotations

import argparse
import hashlib
import json
import os
import random
import sys
from dataclasses import dataclass, field
from datetime import date, datetime, time, timedelta, timezone
from pathlib import Path
from typing import Any

from dorizozo_automation.source import profile_slug

ACCOUNT = {"name": "Demo Founder", "profile_url": "https://www.linkedin.com/in/demo-founder",
           "headline": "Founder and CEO"}
FIRST_NAMES = ("Maren", "Tobias", "Ines", "Caspar", "Leona", "Rafael", "Signe", "Odile",
               "Jonas", "Amara", "Felix", "Noor")
LAST_NAMES = ("Holt", "Varga", "Lindqvist", "Okafor", "Brandt", "Moreau", "Castell", "Novak")
POSITIONS = ("Operating Partner", "Startup Advisor", "Head of Product", "Serial Founder",
             "Investment Associate", "CFO", "Community Lead", "Principal Engineer")
PAST_COMPANIES = ("Northwind Labs", "Bluefield Capital", "Harbor & Pine", "Quillstone",
                  "Meridian Works", "Tallgrass Ventures", "Copperleaf", "Ostrava Systems")
SCHOOLS = (("Westbrook University", "MBA", "Finance"),
           ("Lakeshore Institute of Technology", "MSc", "Computer Science"),
           ("Old Harbour College", "BA", "Economics"),
           ("Eastvale School of Business", "BSc", "Management"))
OPENING_LINES = (
    "Thanks for connecting! What are you building at the moment?",
    "Hi, I saw your company in my feed. Are you raising at the moment?",
    "Good to meet you here. Could you share your deck?",
    "Thanks for reaching out - happy to learn more about the round.",
)
FOLLOW_UPS = (
    "What traction do you have so far?",
    "Who else is in the round?",
    "Could we set up a call next week?",
)
FOUNDER_LINES = (
    "Thanks! We are raising our seed round and I'd love to tell you more.",
    "Happy to - I'll send it over today.",
)
CONVERSATIONS = 5


@dataclass
class DemoReport:
    written: int = 0
    skipped: list[str] = field(default_factory=list)


@dataclass(frozen=True)
class DemoInvestor:
    link: str
    slug: str
    name: str
    title: str
    company: str
    location: str
    industries: tuple[str, ...]
    description: str
    website: str


def generate_demo_source(investors: list[Any], out_dir: Path,
                         reference_date: date | None = None) -> DemoReport:
    """Writes the folder; existing files of the same names are replaced, others are left alone."""
    report = DemoReport()
    chosen: list[DemoInvestor] = []
    seen: set[str] = set()
    for position, entry in enumerate(investors, start=1):
        investor = _demo_investor(entry)
        if investor is None:
            report.skipped.append(f"entry {position}: no name or LinkedIn profile link")
        elif investor.slug in seen:
            report.skipped.append(f"entry {position}: same LinkedIn profile as an earlier entry")
        else:
            seen.add(investor.slug)
            chosen.append(investor)
    for sub in ("profiles", "connections", "inbox", "sent"):
        (out_dir / sub).mkdir(parents=True, exist_ok=True)
    _write(out_dir / "account.json", ACCOUNT)
    for investor in chosen:
        rng = random.Random(_seed(investor.slug))
        _write(out_dir / "profiles" / f"{investor.slug}.json", _profile(investor, rng))
        _write(out_dir / "connections" / f"{investor.slug}.json", _connections(investor, rng))
        report.written += 1
    moment = datetime.combine(reference_date or datetime.now(timezone.utc).date(), time(), timezone.utc)
    for number, investor in enumerate(chosen[:CONVERSATIONS]):
        conversation = _conversation(investor, number, moment)
        _write(out_dir / "inbox" / f"{conversation['id']}.json", conversation)
    return report


def _demo_investor(entry: Any) -> DemoInvestor | None:
    if not isinstance(entry, dict):
        return None
    name = _text(entry, "name")
    link = next((_text(entry, key) for key in ("linkedin", "linkedin_url", "link")
                 if profile_slug(_text(entry, key))), "")
    slug = profile_slug(link) if link else None
    if not name or slug is None:
        return None
    industries = tuple(part.strip() for part in _text(entry, "company_categories").split(",") if part.strip())
    return DemoInvestor(
        link=link, slug=slug, name=name,
        title=_text(entry, "primary_job_title") or "Angel Investor",
        company=(_text(entry, "current_organization_name") or _text(entry, "organization_name")
                 or _text(entry, "company_name")),
        location=_text(entry, "location_identifiers"),
        industries=industries[:5],
        description=_text(entry, "description") or _text(entry, "company_short_description"),
        website=_text(entry, "company_website"))


def _profile(investor: DemoInvestor, rng: random.Random) -> dict[str, Any]:
    focus = ", ".join(investor.industries) or "early-stage technology"
    headline = f"{investor.title} at {investor.company}" if investor.company else investor.title
    summary = (f"{investor.name.split()[0]} backs founders in {focus}. "
               + (investor.description + " " if investor.description else "")
               + "Invented demo profile: this person does not exist.")
    past = rng.sample(PAST_COMPANIES, 2)
    school, degree, subject = rng.choice(SCHOOLS)
    start = 2010 + rng.randrange(8)
    where = {"location": investor.location} if investor.location else {}
    experiences = [{"position_title": investor.title, "company_name": investor.company or "Independent",
                    "date_range": f"{start + 4} - Present", **where, "description": f"Investing in {focus}."},
                   {"position_title": rng.choice(POSITIONS), "company_name": past[0],
                    "date_range": f"{start} - {start + 4}", **where},
                   {"position_title": rng.choice(POSITIONS), "company_name": past[1],
                    "date_range": f"{start - 4} - {start}"}]
    return {
        "profile_url": investor.link, "name": investor.name, "headline": headline,
        "current_position": investor.title, "company": investor.company or None,
        "location": investor.location or None, "website": investor.website or None,
        "summary": summary, "profile_image": None,
        "experiences": experiences,
        "education": [{"institution_name": school, "degree": degree, "field_of_study": subject,
                       "date_range": f"{start - 8} - {start - 6}"}],
        "skills": list(investor.industries),
        "connection_degree": rng.choice((2, 2, 3)),
        "profile_not_found": False,
        "enrichment": {
            "person": {"name": investor.name, "title": investor.title, "headline": headline,
                       "formatted_address": investor.location or None, "linkedin_url": investor.link},
            "company": {"organization": {"name": investor.company or None,
                                         "website_url": investor.website or None,
                                         "enhanced_keywords": list(investor.industries)}}},
    }


def _connections(investor: DemoInvestor, rng: random.Random) -> dict[str, Any]:
    people = []
    for first, last in {(rng.choice(FIRST_NAMES), rng.choice(LAST_NAMES)) for _ in range(rng.randrange(4))}:
        slug = f"{first}-{last}-demo".lower()
        people.append({"name": f"{first} {last}", "position": _person_position(slug),
                       "profile_url": f"https://www.linkedin.com/in/{slug}", "image_url": None})
    return {"profile_url": investor.link,
            "mutual_connections": sorted(people, key=lambda person: person["name"])}


def _person_position(slug: str) -> str:
    """The same invented person has the same position in every list."""
    return POSITIONS[_seed(slug) % len(POSITIONS)]


def _conversation(investor: DemoInvestor, number: int, reference: datetime) -> dict[str, Any]:
    start = reference - timedelta(days=number + 1) + timedelta(hours=9)
    texts = [("left", OPENING_LINES[number % len(OPENING_LINES)])]
    if number % 2 == 0:
        texts += [("right", FOUNDER_LINES[0]), ("left", FOLLOW_UPS[number // 2 % len(FOLLOW_UPS)])]
    else:
        texts += [("right", FOUNDER_LINES[1])]
    messages = []
    for offset, (side, text) in enumerate(texts):
        sent = start + timedelta(minutes=37 * offset)
        messages.append({"sender_side": side,
                         "sender_profile_id": investor.slug if side == "left" else "demo-founder",
                         "text": text, "sent_at": sent.strftime("%Y-%m-%dT%H:%M:%SZ"),
                         "timestamp_display": sent.strftime("%b %d, %H:%M")})
    return {"id": "demo-thread-" + hashlib.sha1(investor.slug.encode("utf-8")).hexdigest()[:12],
            "participants": [{"profile_name": ACCOUNT["name"], "profile_link": ACCOUNT["profile_url"],
                              "profile_id": "demo-founder", "image_url": None},
                             {"profile_name": investor.name, "profile_link": investor.link,
                              "profile_id": investor.slug, "image_url": None}],
            "messages": messages}


def _text(entry: dict[str, Any], key: str) -> str:
    value = entry.get(key)
    return value.strip() if isinstance(value, str) else ""


def _seed(text: str) -> int:
    return int.from_bytes(hashlib.sha256(text.encode("utf-8")).digest()[:8], "big")


def _write(path: Path, value: Any) -> None:
    """Writes through a temporary file, so that a reader never sees half a file."""
    temporary = path.with_name(path.name + ".tmp")
    temporary.write_text(json.dumps(value, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    os.replace(temporary, path)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Write an invented LinkedIn source folder for a list of investors.")
    parser.add_argument("--investors", required=True, type=Path, help="JSON file with a list of investors")
    parser.add_argument("--out", required=True, type=Path, help="folder to write (created when missing)")
    parser.add_argument("--reference-date", type=date.fromisoformat, default=None,
                        help="day before which the inbox messages lie (YYYY-MM-DD; default today)")
    args = parser.parse_args(argv)
    try:
        investors = json.loads(args.investors.read_text(encoding="utf-8"))
    except OSError as error:
        print(f"generate_demo_source: cannot read {args.investors} ({error.strerror})", file=sys.stderr)
        return 2
    except ValueError:
        print(f"generate_demo_source: {args.investors} is not valid JSON", file=sys.stderr)
        return 2
    if not isinstance(investors, list):
        print(f"generate_demo_source: {args.investors} does not hold a JSON list of investors", file=sys.stderr)
        return 2
    try:
        report = generate_demo_source(investors, args.out, args.reference_date)
    except OSError as error:
        print(f"generate_demo_source: cannot write to {args.out} ({error.strerror})", file=sys.stderr)
        return 1
    for reason in report.skipped:
        print(f"Skipped {reason}")
    print(f"Wrote a LinkedIn source folder for {report.written} investors to {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
