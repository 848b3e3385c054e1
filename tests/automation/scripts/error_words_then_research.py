"""Writes an error word on stderr, as a library's warning does, then researches and ends well."""
import sys
import time

print("PROGRESS:START:1", flush=True)
sys.stderr.write("Error: a library complained and the script went on\n")
sys.stderr.flush()
time.sleep(0.5)
print("PROGRESS:COMPLETE:https://www.linkedin.com/in/ana-example", flush=True)
