#!/usr/bin/env python3
"""Local clock readings from Python's time module (the C library's zone
rules, independent of our code). Reads lines "TZ SECONDS" (a POSIX zone
string and seconds since 1970 UTC) and prints the seconds from 1970-01-01
00:00 to the local clock reading of that moment."""
import calendar
import os
import sys
import time

for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    os.environ["TZ"] = parts[0]
    time.tzset()
    print(calendar.timegm(time.localtime(int(parts[1]))))
