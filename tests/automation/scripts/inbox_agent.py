"""Inbox protocol on both streams; exits with the status written next to it, if any."""
import pathlib
import sys

print("PROGRESS:start:4", flush=True)
print("PROGRESS:PROFILE:1:4:https://www.linkedin.com/in/ana-example", flush=True)
print("PROGRESS:DONE", flush=True)
sys.stderr.write("PROGRESS:ERROR:Timeout: retry later\n")
sys.stderr.flush()
print("ARGS " + " ".join(sys.argv[1:]), flush=True)
status_file = pathlib.Path(__file__).with_name("exit_status")
sys.exit(int(status_file.read_text()) if status_file.exists() else 0)
