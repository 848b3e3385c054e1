"""Floods standard output, then exits at once."""
import sys

lines = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
out = sys.stdout
for number in range(lines):
    out.write(f"line {number} {'x' * 40}\n")
out.write("PROGRESS:START:7\n")
out.flush()
