"""Writes its environment as one JSON line, for the tests of what a script receives."""
import json
import os
import sys

print(json.dumps({"argv": sys.argv[1:], "env": dict(os.environ)}), flush=True)
