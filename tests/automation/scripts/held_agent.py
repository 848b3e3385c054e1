"""An inbox agent that reports one of three profiles, then runs until a file named "release"
appears next to it (or it is stopped) and exits with the status written in that file."""
import pathlib
import sys
import time

release = pathlib.Path(__file__).with_name("release")
print("PROGRESS:start:3", flush=True)
print("PROGRESS:PROFILE:1:3:https://www.linkedin.com/in/held-example", flush=True)
for _ in range(6000):
    if release.exists():
        status = release.read_text().strip()
        release.unlink()
        sys.exit(int(status or "0"))
    time.sleep(0.05)
sys.exit(0)
