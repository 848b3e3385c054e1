"""Finishes the profile in work when asked to stop, then ends, as a browser call that completes does."""
import json
import signal
import sys
import time

profiles = json.loads(sys.argv[1])


def finish(signum, frame):
    print("PROGRESS:COMPLETE:" + profiles[0]["linkedin_url"], flush=True)
    sys.exit(0)


signal.signal(signal.SIGTERM, finish)
print("PROGRESS:START:%d" % len(profiles), flush=True)
print("ready", flush=True)
time.sleep(60)
