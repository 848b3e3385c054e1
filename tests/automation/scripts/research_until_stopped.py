"""A research agent that starts its batch and then works until it is stopped (at most ten
minutes), researching nothing, so a test can look at a run under way for as long as it needs."""
import sys
import time

print("ready", flush=True)
for _ in range(12000):
    time.sleep(0.05)
sys.exit(0)
