"""Reports a failure of the whole run (naming no profile), then stays stuck in a browser call
that ignores the polite stop request."""
import signal
import sys
import time

signal.signal(signal.SIGTERM, signal.SIG_IGN)
print("PROGRESS:START:%d" % 1, flush=True)
print("PROGRESS:ERROR:The browser session was lost", flush=True)
time.sleep(60)
sys.exit(1)
