"""Waits for a file named "go" beside it, then reports the outcome of every profile of its batch
in one write (the last one complete, the others failed) and ends well."""
import json
import sys
import time
from pathlib import Path

links = [item["linkedin_url"] for item in json.loads(sys.argv[1])]
out = sys.stdout.buffer
out.write(f"PROGRESS:START:{len(links)}\n".encode())
out.flush()
go = Path(__file__).with_name("go")
for _ in range(6000):
    if go.exists():
        break
    time.sleep(0.01)
lines = [f"PROGRESS:ERROR:{link}:Profile unavailable: private\n" for link in links[:-1]]
lines.append(f"PROGRESS:COMPLETE:{links[-1]}\n")
out.write("".join(lines).encode())
out.flush()
