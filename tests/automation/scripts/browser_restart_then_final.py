"""Cannot reach the browser on its first start; the child started after the restart finishes."""
import os
import sys
import time

marker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser_restart_marker")
if not os.path.exists(marker):
    open(marker, "w").close()
    sys.stderr.write("Error: Failed to start a new Chrome instance\n")
    sys.stderr.flush()
    time.sleep(30)
else:
    print("PROCESS_COMPLETE_FINAL_SIGNAL", flush=True)
