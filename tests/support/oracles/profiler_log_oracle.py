#!/usr/bin/env python3
"""Renders the frame-rate monitor's record file from a description of what it
recorded, with str.format's own padding, and writes the bytes to stdout.

    profiler_log_oracle.py DESCRIPTION.json

The description: {"created": date-time text or null (null: the file already
existed and its old bytes are "before"), "before": text, "device": {"total",
"system", "model", "name", "type", "uid"} or null (no device block), and
"records": [{"time", "fps", "ms", "used", "available", "network",
"battery"}] with fps and ms as numbers}.
"""
import json
import sys

RULE = "=" * 71
TITLES = ["当前时间", "FPS帧率", "CPU时间(ms)", "占用内存", "可用内存", "网络", "电量"]
TITLE_ROW = "\n{0:<26}{1:<18}{2:<18}{3:<16}{4:<16}{5:<38}{6:<18}"
RECORD_ROW = "\n{0:<30}{1:<20}{2:<20}{3:<20}{4:<20}{5:<40}{6:<20}"


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        d = json.load(f)
    out = d.get("before", "")
    if d.get("created") is not None:
        out = "\ufeffCreate Time =============== " + d["created"] + "\n\n"
    dev = d.get("device")
    if dev:
        out += ("\n" + RULE + "\n总内存：" + dev["total"] + "   系统：" + dev["system"] + "   型号：" + dev["model"] +
                "   名称：" + dev["name"] + "   类型：" + dev["type"] + "   UID：" + dev["uid"] + "\n" + RULE)
        out += TITLE_ROW.format(*TITLES)
    for r in d["records"]:
        out += RECORD_ROW.format(r["time"], "%.2f" % r["fps"], "%.2f" % r["ms"], r["used"], r["available"],
                                 r["network"], r["battery"])
    sys.stdout.buffer.write(out.encode("utf-8"))


if __name__ == "__main__":
    main()
