"""Says whom it signed in, as the login script does, and ends."""
import sys

print("Signed in to LinkedIn as Ana Ferreira", flush=True)
print("Ana Ferreira: session cookie stored", file=sys.stderr, flush=True)
