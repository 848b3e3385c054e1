"""A chat-completions client for the AI service the application uses.

It reads the same settings as the application: OPENAI_API_KEY and
OPENAI_BASE_URL (any compatible service); OPENAI_MODEL chooses the model.
"""

from __future__ import annotations

import json
import os
import urllib.error
import urllib.request
from typing import Any, Mapping

from .protocol import Cause

DEFAULT_BASE_URL = "https://api.openai.com"
DEFAULT_MODEL = "gpt-5-mini"


class AIError(Exception):
    """A failed AI request; the text is safe to print."""

    cause = Cause.AI_FAILED


class AIClient:
    def __init__(self, api_key: str, base_url: str = DEFAULT_BASE_URL,
                 model: str = DEFAULT_MODEL, timeout: float = 120.0) -> None:
        self._api_key = api_key
        self._endpoint = _completions_endpoint(base_url)
        self._model = model
        self._timeout = timeout

    def chat(self, system: str, user: str) -> str:
        """The assistant's answer to one system and one user message."""
        body = {"model": self._model,
                "messages": [{"role": "system", "content": system},
                             {"role": "user", "content": user}]}
        request = urllib.request.Request(self._endpoint, data=json.dumps(body).encode("utf-8"), method="POST")
        request.add_header("Content-Type", "application/json")
        request.add_header("Authorization", f"Bearer {self._api_key}")
        try:
            with urllib.request.urlopen(request, timeout=self._timeout) as response:
                answer = json.loads(response.read())
        except urllib.error.HTTPError as error:
            raise AIError(f"AI service request failed (HTTP {error.code})") from None
        except (urllib.error.URLError, OSError) as error:
            raise AIError(f"AI service not reachable ({getattr(error, 'reason', error)})") from None
        except ValueError:
            raise AIError("AI service answered with something that is not JSON") from None
        return _answer_text(answer)

    def chat_json(self, system: str, user: str) -> dict[str, Any]:
        """The answer read as one JSON object (the prompt must ask for one)."""
        text = self.chat(system, user)
        start, end = text.find("{"), text.rfind("}")
        try:
            value = json.loads(text[start:end + 1]) if 0 <= start < end else None
        except ValueError:
            value = None
        if not isinstance(value, dict):
            raise AIError("AI service answer was not the JSON object asked for")
        return value


def ai_from_environment(environ: Mapping[str, str] | None = None) -> AIClient | None:
    """The configured AI client, or None when no key is set."""
    env = os.environ if environ is None else environ
    key = env.get("OPENAI_API_KEY", "").strip()
    if not key:
        return None
    return AIClient(key,
                    env.get("OPENAI_BASE_URL", "").strip() or DEFAULT_BASE_URL,
                    env.get("OPENAI_MODEL", "").strip() or DEFAULT_MODEL)


def _completions_endpoint(base_url: str) -> str:
    base = base_url.rstrip("/")
    if base.endswith("/v1"):
        base = base[:-3]
    return base + "/v1/chat/completions"


def _answer_text(answer: Any) -> str:
    try:
        content = answer["choices"][0]["message"]["content"]
    except (KeyError, IndexError, TypeError):
        raise AIError("AI service answer had no message") from None
    if not isinstance(content, str) or not content.strip():
        raise AIError("AI service answer was empty")
    return content.strip()
