"""Cannot reach the browser: reports it on standard error and waits to be stopped."""
import json
import os
import sys
import time

marker = os.environ.get("SUPABASE_AUTH_TOKEN", "") + "|" + os.environ.get("USER_ID", "")
print(json.dumps({"started_with": marker}), flush=True)
sys.stderr.write("Traceback (most recent call last):\nError: Failed to start a new Chrome instance\n")
sys.stderr.flush()
time.sleep(30)
