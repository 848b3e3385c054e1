"""What the scripts read from their environment.

The application hands every script the backend address, its anonymous key, the
signed-in session and the user id through environment variables; problems are
reported as short sentences that name the variable, never its value.
"""

from __future__ import annotations

import os
import time
import uuid
from dataclasses import dataclass
from typing import Mapping, Sequence

from .protocol import Cause

SOURCE_VARIABLE = "DORIZOZO_LINKEDIN_SOURCE"
DELAY_SCALE_VARIABLE = "DORIZOZO_DELAY_SCALE"

# The research, connection-request, warm-introduction and message runs get the
# session as SUPABASE_AUTH_TOKEN; the inbox runs get SUPABASE_ACCESS_TOKEN. Each
# script prefers the one its run sets, since the other may be a stale inherited value.
AUTH_TOKEN_FIRST = ("SUPABASE_AUTH_TOKEN", "SUPABASE_ACCESS_TOKEN")
ACCESS_TOKEN_FIRST = ("SUPABASE_ACCESS_TOKEN", "SUPABASE_AUTH_TOKEN")


class ConfigError(Exception):
    """A missing or unusable setting; the text is safe to print."""

    cause = Cause.SETTINGS_MISSING


@dataclass(frozen=True)
class BackendSettings:
    url: str
    api_key: str
    token: str


def backend_settings(token_names: Sequence[str] = AUTH_TOKEN_FIRST,
                     environ: Mapping[str, str] | None = None) -> BackendSettings:
    env = os.environ if environ is None else environ
    url = env.get("SUPABASE_URL", "").strip()
    if not url:
        raise ConfigError("Backend address missing (SUPABASE_URL is not set)")
    if not url.lower().startswith(("http://", "https://")):
        raise ConfigError("Backend address unusable (SUPABASE_URL must start with http or https)")
    token = next((env[name].strip() for name in token_names if env.get(name, "").strip()), "")
    if not token:
        raise ConfigError(f"Backend session missing ({_not_set_phrase(token_names)})")
    return BackendSettings(url=url.rstrip("/"),
                           api_key=env.get("SUPABASE_KEY", "").strip(),
                           token=token)


def user_id(argument: str | None = None, environ: Mapping[str, str] | None = None) -> str:
    """The user's id in the lower-case form that backend filters and rows use."""
    env = os.environ if environ is None else environ
    text = (argument if argument is not None else env.get("USER_ID", "")).strip()
    if not text:
        raise ConfigError("Signed-in user missing (USER_ID is not set)")
    try:
        return str(uuid.UUID(text))
    except ValueError:
        raise ConfigError("User id is not a valid UUID") from None


def delay_scale(environ: Mapping[str, str] | None = None) -> float:
    """Factor for the pauses a script makes between profiles (0 in tests)."""
    env = os.environ if environ is None else environ
    try:
        scale = float(env.get(DELAY_SCALE_VARIABLE, "1"))
    except ValueError:
        return 1.0
    return scale if scale >= 0 else 1.0


def pause(seconds: float, environ: Mapping[str, str] | None = None) -> None:
    scaled = seconds * delay_scale(environ)
    if scaled > 0:
        time.sleep(scaled)


def _not_set_phrase(names: Sequence[str]) -> str:
    if len(names) == 1:
        return f"{names[0]} is not set"
    return " and ".join(names) + " are not set"
