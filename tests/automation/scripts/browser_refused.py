"""Cannot connect to the browser's debugging port and gives up at once."""
import sys

print("PROGRESS:START:1", flush=True)
sys.stderr.write("Error: connect ECONNREFUSED 127.0.0.1:9222\n")
sys.stderr.flush()
sys.exit(1)
