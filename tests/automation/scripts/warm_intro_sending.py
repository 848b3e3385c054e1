"""Warm-introduction sending protocol: progress lines and the final signal."""
import json
import sys

links = [entry["linkedin_url"] for entry in json.loads(sys.argv[1])]
print(f"PROGRESS:START:{len(links)}", flush=True)
print(f"PROGRESS:PROFILE:1:{len(links)}:{links[0]}", flush=True)
print("PROGRESS:STEP:2:5:send:Opening the chat", flush=True)
print(f"PROGRESS:ERROR:{links[0]}:Message box not found - retrying", flush=True)
print("  PROCESS_COMPLETE_FINAL_SIGNAL  ", flush=True)
