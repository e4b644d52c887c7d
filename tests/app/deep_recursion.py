#!/usr/bin/env python3
"""Scripts that recurse through C must not crash the client.

  deep_recursion.py GAMECLIENT DEMO_DIR

Runs the gameclient on a copy of the demo content whose main script
recurses through string.gsub (the interpreter's own C code) and through an
exported call that calls back into Lua (GameData:Init with a callback), each
until the interpreter's stack limit stops it with a Lua error (the export
reports the error of its callback to the error hook and returns). The client
must survive both, log what it saw and quit normally."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

MAIN = r'''
local function deep(name, step)
    local depth = 0
    local ok, err = pcall(function()
        local function f() depth = depth + 1; return step(f) end
        return f()
    end)
    DB.Log(string.format("[deep] %s ok=%s depth=%d err=%s", name, tostring(ok), depth, tostring(err)))
end

function main()
    deep("gsub", function(f) return (string.gsub("x", "x", f)) end)
    local data = GameData.getInstance()
    deep("export", function(f) data:Init(f) end)
    DB.Log("[deep] done")
    CLuaManager.getInstance():QuitGame()
end
'''


def main(argv):
    client, demo = argv[1], argv[2]
    with tempfile.TemporaryDirectory(prefix="deep-recursion-") as tmp:
        resources = os.path.join(tmp, "resources")
        shutil.copytree(demo, resources)
        shutil.rmtree(os.path.join(resources, "luaScript"))
        os.makedirs(os.path.join(resources, "luaScript"))
        with open(os.path.join(resources, "luaScript", "main.lua"), "w", encoding="utf-8") as f:
            f.write(MAIN)
        # The recursion is what this checks, not the call time limit: a slow
        # (sanitizer, loaded) machine must not reach the limit half way down.
        settings_path = os.path.join(resources, "txt", "data_game.json")
        with open(settings_path, encoding="utf-8") as f:
            settings = json.load(f)
        settings["script_callback_seconds"] = "120"
        with open(settings_path, "w", encoding="utf-8") as f:
            json.dump(settings, f, ensure_ascii=False, indent=2)
        run = subprocess.run(
            [client, "--resources", resources, "--writable", os.path.join(tmp, "w"), "--frames", "600", "--fps", "1000"],
            capture_output=True, text=True, errors="replace", timeout=300)
        out = run.stdout + run.stderr
        lines = [l for l in out.splitlines() if "[deep]" in l]
        print("\n".join(l[:300] for l in lines))
        # 3: the run ended and reported script errors (the refused recursion
        # inside a callback is one); anything else is a crash or a refusal.
        if run.returncode not in (0, 3):
            sys.exit("gameclient ended with %d (a signal when negative); last output:\n%s" % (run.returncode, out[-2000:]))
        for name, refused in (("gsub", "ok=false"), ("export", "")):
            seen = [l for l in lines if "[deep] %s %s" % (name, refused) in l]
            if not seen:
                sys.exit("no end of the %s recursion in the log" % name)
            depth = int(re.search(r"depth=(\d+)", seen[0]).group(1))
            if depth < 100:
                sys.exit("%s recursion refused after only %d levels" % (name, depth))
        if not any("[deep] done" in l for l in lines):
            sys.exit("the script did not finish")


if __name__ == "__main__":
    main(sys.argv)
