"""Starts its work and dies before writing its end line."""
import sys

print("PROGRESS:START:2", flush=True)
sys.exit(int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2].isdigit() else 0)
