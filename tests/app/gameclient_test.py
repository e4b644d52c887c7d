#!/usr/bin/env python3
"""The gameclient executable as a user meets it: a game folder given on the
command line, its exit status, the console lines, --version, --log-level and
the writable folder each game gets by default.

    gameclient_test.py GAMECLIENT FIRST_GAME_DIR VERSION [DEMO_DIR]

DEMO_DIR is the built demo game (its scene has the UI root and its bundles
the launcher's views), which the hot-update test runs.
"""
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

GAMECLIENT, FIRST_GAME, VERSION = sys.argv[1], sys.argv[2], sys.argv[3]
DEMO = sys.argv[4] if len(sys.argv) > 4 else None
PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers", "content_server_peer.py")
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

    def env(self):
        # The default writable folder lives in the user's data folder: keep it
        # inside this test's own folder.
        return dict(os.environ, HOME=os.path.join(self.tmp, "home"), XDG_DATA_HOME=os.path.join(self.tmp, "xdg"))

    def run_client(self, *args, frames=120, cwd=None, fps=240):
        limit = ["--frames", str(frames)] if frames else []
        p = subprocess.run([GAMECLIENT, *args, *limit, "--fps", str(fps)], cwd=cwd or self.tmp, capture_output=True,
                           text=True, timeout=60, env=self.env())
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

    def test_a_start_that_leaves_nothing_to_run_ends_with_3_and_names_file_and_line(self):
        cases = {
            "syntax": ("\n\nfunction main( print('x') end\n", "luaScript/main.lua:3:"),
            "main raises": ("function main()\n  local t = nil\n  t.x = 1\nend\n", "luaScript/main.lua:3:"),
        }
        for what, (main, where) in cases.items():
            with self.subTest(what):
                game = self.game(what.replace(" ", "_"), main=main)
                code, out, err = self.run_client(game, frames=0)  # no frame limit: it must end by itself
                self.assertEqual(code, 3, out + err)
                self.assertIn(where, out)
                self.assertIn("ending the run", out)
                # --keep-running: the run goes on to the frame limit, still 3 at the end.
                code, out, err = self.run_client(game, "--keep-running", frames=40)
                self.assertEqual(code, 3, out + err)
                self.assertIn("stopped after 40 frames", out)
                self.assertNotIn("ending the run", out)

    def test_an_error_in_a_later_callback_keeps_the_run_going(self):
        main = ("function main() TimeManager.RunAfterFrame(2, function() error('late') end, nil)\n"
                "  TimeManager.RunAfterFrame(30, function() DB.Log('still here') end, nil) end")
        code, out, err = self.run_client(self.game(main=main), frames=60)
        self.assertEqual(code, 3, out + err)
        self.assertIn("still here", out)
        self.assertIn("stopped after 60 frames", out)

    def test_a_plain_text_downloaded_script_gives_way_to_the_shipped_one(self):
        w = os.path.join(self.tmp, "w")
        os.makedirs(os.path.join(w, "lua"))
        with open(os.path.join(w, "lua", "main.lua"), "w") as f:
            f.write('function main() DB.Log("downloaded") end\n')
        code, out, err = self.run_client("--writable", w, self.game())
        self.assertEqual(code, 0, out + err)
        self.assertIn("hello from the first game", out)
        self.assertNotIn("downloaded", out.replace(os.path.join(w, "lua", "main.lua"), ""))
        self.assertRegex(out, r"(?m)^Warning .*cannot read the script .*w/lua/main\.lua.*shipped")
        self.assertNotIn("module 'main' not found", out)

    def test_default_writable_folder_is_per_user_not_in_the_game_folder(self):
        game = self.game()
        code, out, err = self.run_client(".", cwd=game)
        self.assertEqual(code, 0, out + err)
        self.assertFalse(os.path.exists(os.path.join(game, "gamedata")), os.listdir(game))
        self.assertEqual(sorted(os.listdir(game)), ["luaScript", "scenes", "txt"])
        folders = os.listdir(os.path.join(self.tmp, "xdg", "gameclient"))
        self.assertEqual(len(folders), 1, folders)
        self.assertTrue(folders[0].startswith("game-"), folders)
        # Without XDG_DATA_HOME: ~/.local/share.
        env = self.env()
        del env["XDG_DATA_HOME"]
        p = subprocess.run([GAMECLIENT, "--frames", "5", game], cwd=self.tmp, capture_output=True, text=True,
                           timeout=60, env=env)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertEqual(len(os.listdir(os.path.join(self.tmp, "home", ".local", "share", "gameclient"))), 1)

    def test_native_bridge_file_answers_a_release_start_and_a_login(self):
        main = (
            "sdk_callback = {}\n"
            "function sdk_callback.OnLoginSuc(info) DB.Log('login reached the scripts: ' .. info) end\n"
            "function sdk_callback.OnUseZebParams() CLuaManager.getInstance():QuitGame() end\n"
            "function main() DB.Log('channel ' .. ZebSDKInterface.Instance:GetChannelID())\n"
            "    ZebSDKInterface.Instance:Login() end\n"
            "function HandleEvent(id, arg) end\n"
            "function HandleSocketData(key, pkg) end\n")
        game = self.game(main=main, settings='{"packgeType": 4, "bundleVersionCode": "1", "bigVersion": 1, '
                                             '"debug_log_local": true}')
        with open(os.path.join(game, "txt", "sdkConfig.txt"), "w") as f:
            f.write("true quila chan 77\n")
        native = os.path.join(self.tmp, "native.json")
        with open(native, "w") as f:
            f.write('{"replies": {"Login": [{"object": "SDKInterface", "method": "OnMessage", "text": "2;uid=7;x"}]}}')
        code, out, err = self.run_client("--native", native, game, frames=600)
        self.assertEqual(code, 0, out + err)
        self.assertIn("channel 77", out)
        self.assertIn("login reached the scripts: uid=7;x", out)  # whole, with its ";"
        self.assertNotIn("uid=7", out.replace("login reached the scripts: uid=7;x", ""))
        with open(native, "w") as f:
            f.write('{"answers": {"Init": 3}}')
        code, out, err = self.run_client("--native", native, game)
        self.assertEqual(code, 2, out + err)
        self.assertIn("--native", err)

    def test_the_developer_picture_shows_the_frame_rate_overlay(self):
        # A first game whose scene holds the frame-rate monitor with its overlay on.
        game = self.game()
        scene_path = os.path.join(game, "scenes", "Main.json")
        with open(scene_path, encoding="utf-8") as f:
            scene = json.load(f)
        scene["objects"].append({"name": "Dev", "components": [{"type": "GameProfiler", "fields": {"isOpenGUI": True}}]})
        with open(scene_path, "w", encoding="utf-8") as f:
            json.dump(scene, f)
        picture = os.path.join(self.tmp, "dev.png")
        code, out, err = self.run_client("--capture-debug", picture, game, frames=60)
        self.assertEqual(code, 0, out + err)
        self.assertIn("developer picture written", out)
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "oracles"))
        import png_oracle
        width, height, rows = png_oracle.read(picture)
        self.assertEqual((width, height), (1280, 720))

        def lit(x0, y0, x1, y1):
            return sum(1 for y in range(y0, y1) for x in range(x0, x1) if max(rows[y][x * 4:x * 4 + 3]) > 100)
        # Four 200 x 20 labels from (12, 612), 18 pixels apart (rows from the top); nothing elsewhere.
        for k in range(4):
            self.assertGreater(lit(12, 612 + 18 * k, 212, 630 + 18 * k), 30, k)
        self.assertEqual(lit(0, 0, 1280, 600), 0)
        self.assertEqual(lit(300, 600, 1280, 720), 0)

    def test_the_hall_launcher_arguments_after_the_double_dash_reach_the_hall_channel(self):
        hall_peer = os.path.join(os.path.dirname(PEER), "hall_ws_peer.py")
        hall = subprocess.Popen([sys.executable, "-u", hall_peer], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                text=True)
        try:
            ports = dict(kv.split("=") for kv in hall.stdout.readline().split()[1:])
            main = ("function main() PCChannalAPI.GetInstance():StartUp() end\n"
                    "function HandleEvent(id, arg) end\n"
                    "function HandleSocketData(key, pkg) end\n")
            game = self.game(main=main)
            p = subprocess.run([GAMECLIENT, game, "--platform", "windows", "--frames", "240", "--fps", "120", "--",
                                "port" + ports["ws"], "id=ab12", "key=k1"], cwd=self.tmp, capture_output=True,
                               text=True, timeout=60, env=self.env())
            self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
            self.assertIn("连接建立成功", p.stdout)
            self.assertNotIn("ab12", p.stdout)  # the account id stays out of the log
            with socket.create_connection(("127.0.0.1", int(ports["control"]))) as c:
                c.sendall(b'{"op": "received"}\n')
                answer = json.loads(c.makefile().readline())
            self.assertGreaterEqual(answer["connections"], 1)
        finally:
            hall.stdin.close()
            hall.wait(timeout=10)
            hall.stdout.close()

    def test_a_click_and_a_capture_from_the_command_line_reach_the_demo_view(self):
        # The staged demo (the default game): its button is 200x60 at 40 below
        # the centre of the 1280x720 screen.
        picture = os.path.join(self.tmp, "ui.png")
        # The view loads on worker threads in real time: the click is due at once and
        # waits for the button to be on screen; the demo quits by itself after 3 s.
        code, out, err = self.run_client("--click", "640,320,1", "--capture-ui", picture, frames=900, fps=60)
        self.assertEqual(code, 0, out + err)
        self.assertIn("[demo] button clicked 1 times", out)
        with open(picture, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", head[16:24]), (1280, 720))
        for bad in ("640,320", "640,320,0", "a,b,c"):
            with self.subTest(bad=bad):
                p = subprocess.run([GAMECLIENT, "--click", bad], capture_output=True, text=True, timeout=30)
                self.assertEqual(p.returncode, 2, p.stderr)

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

    def test_the_log_file_starts_with_the_first_start_up_line(self):
        code, out, _ = self.run_client("--writable", "w", self.game())
        self.assertEqual(code, 0, out)
        with open(os.path.join(self.tmp, "w", "output_log.txt"), encoding="utf-8-sig") as f:
            text = f.read()
        first = text.find("gameclient " + VERSION + ": game folder")
        self.assertGreater(first, 0, text[:400])
        self.assertLess(first, text.find("CMainwork.Awake"))
        self.assertLess(text.find("CMainwork.Awake"), text.find("CMainwork.Start"))
        self.assertLess(text.find("CMainwork.Start"), text.find("hello from the first game"))

    def test_information_lines_show_as_information_on_the_console_only(self):
        game = self.game(main='function main() DB.LogError("just so you know") end\n')
        code, out, _ = self.run_client("--writable", "w", game)
        self.assertEqual(code, 0, out)
        lines = [line for line in out.splitlines() if "just so you know" in line]
        self.assertEqual(len(lines), 1, out)
        self.assertRegex(lines[0], r"^Log ")
        self.assertNotRegex(out, r"(?m)^Error .*打印信息")  # the start-up's own marked lines too
        code, out, _ = self.run_client("--log-level", "warning", "--writable", "w2", game)
        self.assertEqual(code, 0, out)
        self.assertNotIn("just so you know", out)
        with open(os.path.join(self.tmp, "w", "output_log.txt"), encoding="utf-8-sig") as f:
            self.assertIn("-> Error: 打印信息，不是报错： just so you know", f.read())  # the file keeps the level

    def test_hello_world_console_shows_the_game_and_keeps_start_up_for_log_level_log(self):
        game = self.game()
        code, out, _ = self.run_client("--writable", "w", game)
        self.assertEqual(code, 0, out)
        self.assertNotRegex(out, r"(?m)^(Error|Warning) ", out)
        lines = out.splitlines()
        self.assertRegex(lines[0], r"gameclient .*: game folder .*, writable folder ")  # where it runs, first
        self.assertIn("hello from the first game", lines[1])  # then the game's own first line
        for kept in ("CMainwork.InitGame", "GameData", "ui_trans.ab", "GetDeviceID()"):
            self.assertNotIn(kept, out)
        code, out, _ = self.run_client("--log-level", "log", "--writable", "w2", game)
        self.assertEqual(code, 0, out)
        for shown in ("CMainwork.InitGame", "GameData: no local copy yet", "ui_trans.ab", "GetDeviceID()",
                      "hello from the first game"):
            self.assertIn(shown, out)
        self.assertRegex(out, r"(?m)^Error .*CheckAsset\(\) File at path : ui_trans\.ab is missing")  # its level

    def test_a_shipped_value_changed_after_a_first_run_is_reported(self):
        game = self.game()
        self.assertEqual(self.run_client("--writable", "w", game)[0], 0)
        path = os.path.join(game, "txt", "data_game.json")
        with open(path) as f:
            settings = json.load(f)
        settings["bigVersion"] = settings["bigVersion"] + 1
        settings["bundleVersionCode"] = "2"
        settings["server_host"] = "127.0.0.1:9"  # new: not in the local copy, so no difference
        with open(path, "w") as f:
            json.dump(settings, f)
        code, out, _ = self.run_client("--writable", "w", game)
        self.assertEqual(code, 0, out)
        said = [line for line in out.splitlines() if "differs from the local copy" in line]
        self.assertEqual(len(said), 1, out)
        self.assertRegex(said[0], r"^Warning .*" + re.escape(os.path.join(self.tmp, "w", "data_game.txt")) +
                         r" in bundleVersionCode, bigVersion; the local values are used")

    def test_each_game_folder_gets_its_own_writable_folder(self):
        a, b = self.game("a"), self.game("b")
        for g in (a, b):
            self.assertEqual(self.run_client(g)[0], 0)
        data = os.path.join(self.tmp, "xdg", "gameclient")
        folders = sorted(os.listdir(data))
        self.assertEqual(len(folders), 2, folders)
        for f in folders:
            self.assertTrue(os.path.isfile(os.path.join(data, f, ".gameclient-writable")))

    def test_log_lines_off_is_said_once(self):
        settings = '{"packgeType": 1, "bundleVersionCode": "1", "bigVersion": 1, "debug_log_local": false}'
        code, out, _ = self.run_client(self.game(settings=settings))
        self.assertEqual(code, 0)
        self.assertEqual(out.count('the setting "debug_log_local" is not true'), 1)
        self.assertNotIn("hello from the first game", out)


    @unittest.skipUnless(DEMO, "needs the built demo")
    def test_network_option_and_local_store_drive_the_size_gate(self):
        # The content peer serves one 25 MB update (announced; the file is small).
        root = os.path.join(self.tmp, "content")
        os.makedirs(os.path.join(root, "data", "ztvernew", "a", "3", "assets"))
        os.makedirs(os.path.join(root, "data", "ztvernew", "a", "3", "lua"))
        with open(os.path.join(root, "data", "ztvernew", "a", "3", "lua", "fresh.lua"), "w") as f:
            f.write("return 3\n")
        peer = subprocess.Popen([sys.executable, PEER, "--root", root], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        self.addCleanup(peer.wait, 10)
        self.addCleanup(peer.stdin.close)
        self.addCleanup(peer.stdout.close)
        ports = dict(kv.split("=") for kv in peer.stdout.readline().split()[1:])
        with socket.create_connection(("127.0.0.1", int(ports["control"]))) as control:
            control.sendall(b'{"op": "version", "line": "1|25MB|3|1||1"}\n')
            self.assertIn(b'"ok": true', control.recv(4096))
        host = "127.0.0.1:" + ports["http"]
        settings = json.dumps({"packgeType": 4, "external_test": "1", "bundleVersionCode": "1", "bigVersion": 1,
                               "miniVersion": 0, "hotfixVersion": 0, "hotfix_flag": True, "debug_log_local": True,
                               "test_host": host, "server_host": "127.0.0.1:1", "content_host": "127.0.0.1:1"})
        game = os.path.join(self.tmp, "demo")
        shutil.copytree(DEMO, game)  # links followed: a copy of its own
        with open(os.path.join(game, "txt", "data_game.json"), "w") as f:
            f.write(settings)
        alert = "ShowAlertUI: 检查到有[00FF00]25 MB[-]可更新资源包"
        runs = [(["--network", "mobile"], None, "mobile", True), (["--network", "none"], None, "none", True),
                (["--network", "wifi"], None, "wifi", False), ([], "mobile", "mobile", True), ([], None, "wifi", False)]
        for i, (args, stored, says, asks) in enumerate(runs):
            with self.subTest(args=args, stored=stored):
                w = os.path.join(self.tmp, "w%d" % i)
                if stored:
                    os.makedirs(w)
                    with open(os.path.join(w, "localstore.json"), "w") as f:
                        json.dump({"network": stored}, f)
                # A cap, not a pace: the update ends well inside it even on a
                # loaded machine, so the scripts start unless the alert waits.
                code, out, err = self.run_client("--writable", w, "--log-level", "log", *args, game, frames=6000,
                                                 fps=1000)
                self.assertEqual(code, 0, out + err)
                self.assertIn(", network " + says, out)
                self.assertEqual(alert in out, asks, out)
                # Asked: nothing is fetched and the scripts wait behind the alert.
                self.assertEqual(os.path.exists(os.path.join(w, "lua", "fresh.lua")), not asks)
                self.assertEqual("CMainwork.InitGame" in out, not asks)
        p = subprocess.run([GAMECLIENT, "--network", "5g"], capture_output=True, text=True, timeout=30)
        self.assertEqual(p.returncode, 2, p.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
