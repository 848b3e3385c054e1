"""The person a LinkedIn profile link names, as both servers key a founder's shortlist rows.

The rule of the servers (the linkedin_profiles column "profile_key" holds it): for the profile
forms the app accepts (any linkedin.com host; "/in/<name>", the mobile "/mwlite/in/<name>" and
the legacy "/pub/" forms; with or without scheme, query, fragment, sub-page or a note after the
link) "linkedin.com/in/<name>" with the name percent-decoded and lower-cased; any other text
lower-cased without its scheme, "www.", query, fragment and trailing "/". Letters are lower-cased
one by one by Unicode's full mappings, as the servers do (a final sigma stays "σ"), and the key is
in Unicode NFC, so a letter written composed or decomposed ("é" or "e" and a combining accent) is
one person.
"""

from __future__ import annotations

import re
import unicodedata
import urllib.parse

PROFILE_KEY_PREFIX = "linkedin.com/in/"
_FIRST_WORD = re.compile(r"[^ \t\n\v\f\r]*")
_SCHEME = re.compile(r"^https?://")
_QUERY_OR_FRAGMENT = re.compile(r"[?#].*$", re.DOTALL)
_SPACES = set("\t\n\v\f\r \x85\xa0")


def profile_key(link: str) -> str:
    """The person's key of a link; empty when the link names no one."""
    return unicodedata.normalize("NFC", _written_key(link))


def _written_key(link: str) -> str:
    """The key with its letters in the form the link wrote them."""
    text = _lowered(_FIRST_WORD.match(_trimmed(link)).group())
    text = _QUERY_OR_FRAGMENT.sub("", _SCHEME.sub("", text, count=1), count=1)
    host_end = text.find("/")
    host = text if host_end < 0 else text[:host_end]
    if host_end >= 0 and (host == "linkedin.com" or host.endswith(".linkedin.com")):
        name = _profile_name(text[host_end + 1:].split("/"))
        if name is not None:
            return PROFILE_KEY_PREFIX + _lowered(urllib.parse.unquote(name, errors="replace"))
    if text.startswith("www."):
        text = text[4:]
    return text.rstrip("/")


def _profile_name(segments: list[str]) -> str | None:
    first = segments[0]
    second = segments[1] if len(segments) > 1 else ""
    if first == "in" and second:
        return second
    if first == "mwlite" and second == "in" and len(segments) > 2 and segments[2]:
        return segments[2]
    if first != "pub" or not second:
        return None
    if _ends_after(segments, 2):
        return second
    if _ends_after(segments, 5) and all(segments[2:5]):
        return f"{second}-{segments[4]}{segments[3]}{segments[2]}"
    return None


def _ends_after(segments: list[str], count: int) -> bool:
    """Whether the path has `count` segments, a trailing empty one (the final "/") not counted."""
    return len(segments) == count or (len(segments) == count + 1 and segments[-1] == "")


def _is_space(char: str) -> bool:
    return char in _SPACES or unicodedata.category(char) in ("Zs", "Zl", "Zp")


def _trimmed(text: str) -> str:
    start, end = 0, len(text)
    while start < end and _is_space(text[start]):
        start += 1
    while end > start and _is_space(text[end - 1]):
        end -= 1
    return text[start:end]


def _lowered(text: str) -> str:
    # Character by character: str.lower() would write a word's last "Σ" as "ς".
    return "".join(char.lower() for char in text)
