"""Shared pieces of Dorizozo's automation scripts.

The scripts speak a line protocol on standard output, write their results to the
backend through its REST protocol, and read what they would read from LinkedIn
from a local source folder (see SOURCE_FORMAT.md beside the scripts).
"""
