"""Ignores the polite stop request, like a script stuck in a browser call."""
import signal
import sys
import time

signal.signal(signal.SIGTERM, signal.SIG_IGN)
print("ready", flush=True)
sys.stderr.write("still working\n")
sys.stderr.flush()
time.sleep(60)
