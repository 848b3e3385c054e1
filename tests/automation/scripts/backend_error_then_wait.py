"""A board run whose first profile fails on the backend's side: the error line with its cause,
then a wait until it is stopped (or two minutes have passed), so that the board shows the line."""
import json
import sys
import time

links = [entry["linkedin_url"] for entry in json.loads(sys.argv[1])]
print("PROGRESS:START:%d" % len(links), flush=True)
print("PROGRESS:PROFILE:1:%d:%s" % (len(links), links[0]), flush=True)
print("PROGRESS:ERROR:%s:Backend request to linkedin_profiles failed (HTTP 500 - internal error):cause=backend_failed" % links[0],
      flush=True)
time.sleep(120)
sys.exit(0)
