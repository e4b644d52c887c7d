#!/usr/bin/env python3
"""The gameclient executable as a user meets it: a game folder given on the
command line, its exit status, the console lines, --version, --log-level and
the writable folder each game gets by default.

    gameclient_test.py GAMECLIENT FIRST_GAME_DIR VERSION
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

GAMECLIENT, FIRST_GAME, VERSION = sys.argv[1], sys.argv[2], sys.argv[3]
LINE = re.compile(r"^(Log|Warning|Error|Assert|Exception) +f\d+ +\S")


class GameClientTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="gameclient-test-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def game(self, name="game", main=None, settings=None):
        """A copy of the first game, with its main script or settings replaced."""
        path = os.path.join(self.tmp, name)
        shutil.copytree(FIRST_GAME, path)
        if main is not None:
            with open(os.path.join(path, "luaScript", "main.lua"), "w") as f:
                f.write(main)
        if settings is not None:
            with open(os.path.join(path, "txt", "data_game.json"), "w") as f:
                f.write(settings)
        return path

    def run_client(self, *args):
        p = subprocess.run([GAMECLIENT, *args, "--frames", "120", "--fps", "240"], cwd=self.tmp, capture_output=True,
                           text=True, timeout=60)
        return p.returncode, p.stdout, p.stderr

    def test_first_game_runs_cleanly_with_one_line_per_entry(self):
        code, out, err = self.run_client(FIRST_GAME)
        self.assertEqual(code, 0, out + err)
        self.assertIn("hello from the first game", out)
        lines = out.splitlines()
        self.assertNotIn("", lines)  # no blank line after an entry
        for line in lines:
            self.assertRegex(line, LINE)
            self.assertNotIn("-> Log:", line)  # the level is said once
        self.assertNotIn("\x1b[", out)  # not a terminal: no colour

    def test_script_errors_are_logged_with_traceback_and_set_the_exit_status(self):
        cases = {
            "runtime": ("function main() TimeManager.RunAfterFrame(2, function() local t = nil; t.x = 1 end, nil) end",
                        "attempt to index"),
            "syntax": ("function main( print('x') end", "did not load or run"),
        }
        for what, (main, says) in cases.items():
            with self.subTest(what):
                code, out, err = self.run_client(self.game(what, main=main))
                self.assertEqual(code, 3, out + err)
                self.assertIn(says, out)
                self.assertIn("stack traceback:", out)
                self.assertIn("the scripts reported", err)
                self.assertNotIn("Can not find the lua function :main", out)

    def test_version_and_bad_options(self):
        p = subprocess.run([GAMECLIENT, "--version"], capture_output=True, text=True, timeout=30)
        self.assertEqual((p.returncode, p.stdout.strip()), (0, "gameclient " + VERSION))
        for bad in (["--log-level", "loud"], ["--frames", "0"], ["a", "b"], ["--nope"]):
            with self.subTest(bad=bad):
                p = subprocess.run([GAMECLIENT, *bad], capture_output=True, text=True, timeout=30)
                self.assertEqual(p.returncode, 2, p.stderr)

    def test_log_level_hides_less_severe_console_lines_only(self):
        game = self.game()
        code, out, _ = self.run_client("--log-level", "warning", "--writable", "w", game)
        self.assertEqual(code, 0)
        self.assertNotRegex(out, r"(?m)^Log ")
        with open(os.path.join(self.tmp, "w", "output_log.txt"), encoding="utf-8-sig") as f:
            self.assertIn("hello from the first game", f.read())  # the file keeps them

    def test_each_game_folder_gets_its_own_writable_folder(self):
        a, b = self.game("a"), self.game("b")
        for g in (a, b):
            self.assertEqual(self.run_client(g)[0], 0)
        folders = sorted(os.listdir(os.path.join(self.tmp, "gamedata")))
        self.assertEqual(len(folders), 2, folders)
        for f in folders:
            self.assertTrue(os.path.isfile(os.path.join(self.tmp, "gamedata", f, ".gameclient-writable")))

    def test_log_lines_off_is_said_once(self):
        settings = '{"packgeType": 1, "bundleVersionCode": "1", "bigVersion": 1, "debug_log_local": false}'
        code, out, _ = self.run_client(self.game(settings=settings))
        self.assertEqual(code, 0)
        self.assertEqual(out.count('the setting "debug_log_local" is not true'), 1)
        self.assertNotIn("hello from the first game", out)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
