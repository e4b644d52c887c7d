#!/usr/bin/env python3
"""Reads one JSON object per line and prints it back as the list of its
(key, value) pairs in the order the text gives them (Python's json with
object_pairs_hook), so a caller can check key order, types and nulls."""
import json
import sys

for line in sys.stdin:
    line = line.rstrip("\n")
    if not line:
        continue
    pairs = json.loads(line, object_pairs_hook=list)
    print(json.dumps(pairs, ensure_ascii=True, separators=(",", ":")))
