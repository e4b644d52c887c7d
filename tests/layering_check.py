#!/usr/bin/env python3
"""Fails when a source file includes a header against the one-way layering.

Layers: engine <- toolkit <- system; script and host sit beside toolkit (the
toolkit uses the binder for its script exports).
Inside system/, a subsystem may include only those built before it.
"""
import pathlib
import re
import sys

SYSTEM_ORDER = ["archive", "core/log", "core/callbacks", "core/scene", "core/util",
                "core/settings", "core/scheduler", "core/report", "lua", "net", "assets",
                "ui", "launcher", "world", "effects", "platform", "tools", "all", "startup"]
ALLOWED_LAYERS = {
    "engine": {"engine"},
    "toolkit": {"engine", "toolkit", "script"},
    "script": {"engine", "script"},
    "host": {"engine", "host"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def subsystem_of(rel):
    """rel is a path below system/; returns its place in SYSTEM_ORDER."""
    best = None
    for i, name in enumerate(SYSTEM_ORDER):
        if rel == name or rel.startswith(name + "/"):
            if best is None or len(name) > len(SYSTEM_ORDER[best]):
                best = i
    return best


def check(src_root):
    faults = []
    for path in sorted(src_root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp"):
            continue
        rel = path.relative_to(src_root).as_posix()
        layer = rel.split("/")[0]
        for lineno, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            tlayer = target.split("/")[0]
            if tlayer not in ("engine", "toolkit", "script", "host", "system"):
                continue  # same-folder include
            if layer in ALLOWED_LAYERS:
                if tlayer not in ALLOWED_LAYERS[layer]:
                    faults.append(f"{rel}:{lineno}: {layer} may not include {target}")
                continue
            if layer == "system" and tlayer == "system":
                own = subsystem_of(rel[len("system/"):])
                dep = subsystem_of(target[len("system/"):])
                if own is None or dep is None or dep > own:
                    faults.append(f"{rel}:{lineno}: {SYSTEM_ORDER[own] if own is not None else rel} "
                                  f"may not include {target} (later subsystem)")
    return faults


def main():
    faults = check(pathlib.Path(sys.argv[1]))
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) against the layering")
        return 1
    print("layering ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
