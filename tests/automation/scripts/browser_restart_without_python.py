"""Cannot reach the browser, and leaves no Python for the child a restart would start."""
import os
import sys
import time

os.remove(sys.executable)
sys.stderr.write("Error: Failed to start a new Chrome instance\n")
sys.stderr.flush()
time.sleep(30)
