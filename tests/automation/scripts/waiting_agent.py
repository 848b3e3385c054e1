"""An agent that runs until it is stopped (or 30 seconds have passed), then exits."""
import sys
import time

print("waiting", flush=True)
time.sleep(30)
sys.exit(0)
