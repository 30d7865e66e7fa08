#!/usr/bin/env python3
"""The main job: a whole uninstall of a sample installation under Wine.

Creates the installation as the game's installer leaves it (files of every
kind, a folder and a file to keep, a link to a folder outside, the two
registry keys, the shortcuts and installedFileList.txt), starts local
statistics and survey servers on 127.0.0.1, points the program's built-in
Serverlist.ini at the statistics server, starts uninst.exe without arguments
as the shortcut would, clicks through the wizard (farewell page,
questionnaire, progress, finished) with a screenshot of each page, and then
reports what was removed, what stayed and which events the server received.
"""
import argparse
import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

GAME_ID = "1001"
CHS_NAME = "示例游戏"
EN_NAME = "SampleGame"
TITLE = "卸载程序"
UNINSTALL_KEY = "HKLM\\SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + EN_NAME
MAKER_KEY = "HKLM\\SoftWare\\Quorvane\\" + EN_NAME
SURVEY = {
    "active": True,
    "surveyId": 7,
    "survey": [
        {"title": "技术问题：", "options": ["游戏卡顿", "频繁掉线", "无法启动"]},
        {"title": "自身行为：", "options": ["没有时间", "更换电脑"]},
    ],
}
REASON = "Too little time, sorry"
# Client points of the wizard's controls (the shipped layouts).
CONTINUE = (335, 260)
CHOICE_1_2 = (145 + 625 // 3 + 40, 191)   # row 1 of three choices: the second
CHOICE_2_1 = (145 + 40, 235)              # row 2 of two choices (rows 3, 4 hidden): the first
OTHER_REASON = (400, 370)
SUBMIT = (720, 445)
FINISH = (400, 250)
# Enough that the walk takes some seconds under Wine (about 0.1 ms a file on
# this machine): the progress page stays up long enough for its picture.
DATA_FILES = 30000

CONFIG = """[game]
chsName={chs}
enName={en}
Gameid={game_id}
Gversion=1.0.0
website=https://127.0.0.1/
[survey]
surveytoken=demo
surveyurl={survey_url}
[SkipDir]
totalnum=1
0=Save
[SkipFile]
totalnum=1
0=Settings.ini
[shortcut]
totalnum=1
0=手册.lnk
"""


class Recorder:
    """What the local servers received, shared with their handler threads."""

    def __init__(self):
        self.lock = threading.Lock()
        self.events = []   # (code, decoded info text)
        self.survey_requests = []


def make_handler(recorder):
    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def answer(self, body, kind="application/json"):
            data = body.encode()
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):  # the survey server
            with recorder.lock:
                recorder.survey_requests.append(self.path)
            self.answer(json.dumps(SURVEY, ensure_ascii=False))

        def do_POST(self):  # the statistics server
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("latin-1")
            fields = dict(part.split("=", 1) for part in body.split("&") if "=" in part)
            info = urllib.parse.unquote_to_bytes(fields.get("info", "")).decode("utf-8", "replace")
            with recorder.lock:
                recorder.events.append((fields.get("code", "?"), info))
            self.answer('{"error":0}')

    return Handler


def start_server(recorder):
    server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(recorder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def wine(*args, timeout=60):
    # Output through a file, not a pipe: a Wine service started on the way may
    # keep a pipe open long after the program ended.
    with tempfile.TemporaryFile() as out:
        done = subprocess.run(["wine", *args], stdout=out, stderr=subprocess.DEVNULL, timeout=timeout)
        out.seek(0)
        return done.returncode, out.read().decode(errors="replace").strip()


def unix_path(windows_path):
    return pathlib.Path(subprocess.run(["winepath", "-u", windows_path], capture_output=True,
                                       text=True).stdout.strip())


def window_ids(name):
    found = subprocess.run(["xdotool", "search", "--name", name], capture_output=True, text=True)
    return found.stdout.split()


def wait_until(condition, seconds, step=0.2):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


class WizardWindow:
    def __init__(self, window_id):
        self.id = window_id
        self.refresh()

    def refresh(self):
        # The window is created at 0,0 and centred afterwards: ask every time.
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.id],
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        self.x, self.y = int(values.get("X", 112)), int(values.get("Y", 136))
        self.width, self.height = int(values.get("WIDTH", 800)), int(values.get("HEIGHT", 495))

    def click(self, point):
        self.refresh()
        x, y = self.x + point[0], self.y + point[1]
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=False)
        time.sleep(0.3)
        subprocess.run(["xdotool", "click", "1"], check=False)
        time.sleep(0.5)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=False)

    def screenshot(self, path, pointer=None):
        # The pointer is parked off the window so no hover state or tooltip
        # shows, unless the picture is of the control under it.
        self.refresh()
        at = (0, 0) if pointer is None else (self.x + pointer[0], self.y + pointer[1])
        subprocess.run(["xdotool", "mousemove", str(at[0]), str(at[1])], check=False)
        time.sleep(0.6)
        self.refresh()
        crop = f"{self.width}x{self.height}+{self.x}+{self.y}"
        subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", str(path)], check=False)
        return path


def registry_summary(key):
    code, out = wine("reg", "query", key, "/s", "/reg:32")
    if code != 0:
        return "gone"
    own_values, subkeys, in_key = 0, [], False
    for line in (line.strip() for line in out.splitlines()):
        if line.upper().startswith("HKEY"):
            in_key = line.upper() == ("HKEY_LOCAL_MACHINE" + key[4:]).upper()
            if not in_key:
                subkeys.append(line.split("\\")[-1])
        elif in_key and "REG_" in line:
            own_values += 1
    return f"present with {own_values} value(s) of its own; subkeys: {', '.join(subkeys) or 'none'}"


def create_installation(drive_c, install, outside, survey_url):
    shutil.rmtree(install, ignore_errors=True)
    shutil.rmtree(outside, ignore_errors=True)
    for folder in ("Data", "Data/Maps", "Save", "Bin"):
        (install / folder).mkdir(parents=True, exist_ok=True)
    (install / "Game.exe").write_bytes(os.urandom(8192))
    (install / "Bin" / "engine.dll").write_bytes(os.urandom(4096))
    (install / "Data" / "level1.pak").write_bytes(os.urandom(4096))
    (install / "Data" / "Maps" / "m1.map").write_text("map")
    for i in range(DATA_FILES):
        (install / "Data" / f"asset{i:04}.dat").write_bytes(b"x" * 64)
    (install / "Data" / "readonly.cfg").write_text("read-only")
    (install / "Data" / "hidden.cfg").write_text("hidden")
    (install / "Save" / "slot1.sav").write_text("progress")
    (install / "Settings.ini").write_text("[video]\nwidth=800\n")
    (install / "installedFileList.txt").write_bytes(
        b"\xff\xfe" + CONFIG.format(chs=CHS_NAME, en=EN_NAME, game_id=GAME_ID, survey_url=survey_url)
        .replace("\n", "\r\n").encode("utf-16-le"))
    outside.mkdir(parents=True)
    (outside / "shared.txt").write_text("belongs to another program")
    os.symlink(outside, install / "SharedAssets")  # Wine shows it as a folder link
    wine("cmd", "/c", "attrib +r \"C:\\Games\\Sample Game\\Data\\readonly.cfg\" && "
         "attrib +h \"C:\\Games\\Sample Game\\Data\\hidden.cfg\"")

    for key in (UNINSTALL_KEY, MAKER_KEY):
        wine("reg", "delete", key, "/f", "/reg:32")
    for name, data in (("DisplayName", CHS_NAME), ("UninstallString", "C:\\Games\\Sample Game\\uninst.exe"),
                       ("Publisher", "Quorvane")):
        wine("reg", "add", UNINSTALL_KEY, "/v", name, "/d", data, "/f", "/reg:32")
    wine("reg", "add", MAKER_KEY, "/v", "InstallPath", "/d", "C:\\Games\\Sample Game", "/f", "/reg:32")
    wine("reg", "add", MAKER_KEY, "/v", "Version", "/d", "1.0.0", "/f", "/reg:32")
    wine("reg", "add", MAKER_KEY + "\\Patches", "/v", "Last", "/d", "none", "/f", "/reg:32")

    desktop = drive_c / "users" / "Public" / "Desktop"
    programs = drive_c / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Quorvane" / CHS_NAME
    desktop.mkdir(parents=True, exist_ok=True)
    programs.mkdir(parents=True, exist_ok=True)
    shortcuts = [desktop / f"{CHS_NAME}.lnk", desktop / "手册.lnk", programs / f"{CHS_NAME}.lnk",
                 programs / f"卸载{CHS_NAME}.lnk", programs / "手册.lnk"]
    for shortcut in shortcuts:
        shortcut.write_bytes(b"L\0\0\0")
    other = desktop / "其他程序.lnk"  # another program's shortcut: stays
    other.write_bytes(b"L\0\0\0")
    return shortcuts + [programs], other


def tree(root):
    if not root.exists():
        return set()
    entries = set()
    for path, dirs, files in os.walk(root):
        for name in dirs + files:
            entries.add(str((pathlib.Path(path) / name).relative_to(root)))
    return entries


def describe(entries, limit=12):
    entries = sorted(entries)
    assets = [e for e in entries if os.path.basename(e).startswith("asset")]
    others = [e for e in entries if e not in assets]
    text = ", ".join(others[:limit]) + (" ..." if len(others) > limit else "")
    if assets:
        text += f"{', ' if others else ''}{len(assets)} asset files"
    return text or "nothing"


def main():
    sys.stdout.reconfigure(line_buffering=True)
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default=None, help="folder for the screenshots")
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()
    out = pathlib.Path(args.out or build / "demo").resolve()
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("page*.png"):
        old.unlink()
    set_server_list = build / "tests" / "wizard" / "set_server_list.exe"
    if not set_server_list.exists():
        print(f"missing {set_server_list}: build with -DUNINST_BUILD_TESTS=ON", file=sys.stderr)
        return 1

    recorder = Recorder()
    stats = start_server(recorder)
    survey = start_server(recorder)
    stats_port, survey_port = stats.server_address[1], survey.server_address[1]
    survey_url = f"http://127.0.0.1:{survey_port}/survey/"
    print(f"statistics server: http://127.0.0.1:{stats_port}/launchersubmit/...   survey server: {survey_url}")

    drive_c = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c"
    install = drive_c / "Games" / "Sample Game"
    outside = drive_c / "Games" / "Shared Assets"
    shortcuts, other_shortcut = create_installation(drive_c, install, outside, survey_url)
    program = install / "uninst.exe"
    shutil.copy(build / "app" / "uninst.exe", program)
    code, _ = wine(str(set_server_list), "C:\\Games\\Sample Game\\uninst.exe", str(stats_port))
    if code != 0:
        print("could not point the program's Serverlist.ini at the local server", file=sys.stderr)
        return 1
    before = tree(install)
    print(f"sample installation: C:\\Games\\Sample Game ({len(before)} entries), "
          f"registry keys {UNINSTALL_KEY} and {MAKER_KEY}, {len(shortcuts) - 1} shortcuts")

    _, local_appdata = wine("cmd", "/c", "echo %LOCALAPPDATA%")
    copy = unix_path(local_appdata) / "uninst.exe"
    copy.unlink(missing_ok=True)

    # Started without arguments, as the shortcut does: it relaunches from its
    # private copy, which runs the wizard.
    first = subprocess.run(["wine", "C:\\Games\\Sample Game\\uninst.exe"], timeout=60)
    window_id = wait_until(lambda: (window_ids(TITLE) or [None])[0], 30)
    if not window_id:
        print("the wizard's window did not appear", file=sys.stderr)
        return 1
    time.sleep(1.0)
    window = WizardWindow(window_id)
    print(f"first process ended with code {first.returncode}; the copy {copy} runs the wizard "
          f"at {window.x},{window.y} on display {os.environ.get('DISPLAY')}")
    wait_until(lambda: recorder.survey_requests, 20)
    time.sleep(1.5)
    shots = [window.screenshot(out / "page1-farewell.png")]
    # The relaunched window is the active one: the button under the pointer shows its hover state.
    shots.append(window.screenshot(out / "page1-continue-hover.png", pointer=CONTINUE))

    window.click(CONTINUE)
    time.sleep(1.0)
    shots.append(window.screenshot(out / "page2-questionnaire.png"))
    window.click(CHOICE_1_2)
    window.click(CHOICE_2_1)
    window.click(OTHER_REASON)
    window.type_text(REASON)
    shots.append(window.screenshot(out / "page2-answered.png"))

    window.click(SUBMIT)
    # Page 3 is shown before the walk starts: once files go, it is up.
    walking = wait_until(lambda: len(tree(install)) < len(before), 60, step=0.05)
    shots.append(window.screenshot(out / "page3-progress.png"))
    with recorder.lock:
        walk_ended = any(code == "12060000" for code, _ in recorder.events)
    if not walking or walk_ended:
        print("note: the walk was not seen running around the picture of page 3; it may show another page")
    finished = wait_until(lambda: any(code == "12060000" for code, _ in recorder.events), 120)
    time.sleep(1.0)
    shots.append(window.screenshot(out / "page4-finished.png"))
    window.click(FINISH)
    closed = wait_until(lambda: not window_ids(TITLE), 60)
    deleted = wait_until(lambda: not copy.exists(), 30)

    after = tree(install)
    removed, stayed = before - after, after
    print()
    print("=== what the uninstall did ===")
    print(f"removed from the installation ({len(removed)}): {describe(removed)}")
    print(f"stayed in the installation: {describe(stayed)}")
    link = install / "SharedAssets"
    link_stayed = link.is_symlink()
    if link_stayed:
        print("  (SharedAssets is still the link: Wine cannot remove a Unix link to a folder through Win32;"
              " it was not entered, and it is reported as left)")
    print(f"folder outside the installation, reached by the link: "
          f"{'untouched' if (outside / 'shared.txt').exists() else 'DAMAGED'}")
    print(f"registry {UNINSTALL_KEY}: {registry_summary(UNINSTALL_KEY)}")
    print(f"registry {MAKER_KEY}: {registry_summary(MAKER_KEY)}")
    gone = [s for s in shortcuts if not s.exists()]
    print(f"shortcuts and Start-menu folder removed: {len(gone)} of {len(shortcuts)}; "
          f"another program's desktop shortcut {'stayed' if other_shortcut.exists() else 'was removed'}")
    print(f"the wizard closed: {bool(closed)}; the running copy deleted itself: {bool(deleted)}")
    print(f"survey requests: {', '.join(recorder.survey_requests) or 'none'}")
    print("events received by the statistics server:")
    with recorder.lock:
        events = list(recorder.events)
    for code, info in events:
        try:
            members = json.loads(info)
        except ValueError:
            members = {}
        shown = {k: members[k] for k in ("GameID", "GVersion", "AppVersion", "survey", "surveyid", "ErrorMsg")
                 if k in members}
        hardware = [k for k in ("CPU", "Memory", "Video_Card") if k in members]
        print(f"  {code}  {json.dumps(shown, ensure_ascii=False)}  hardware: {', '.join(hardware) or 'none'}")
    print("screenshots:")
    for shot in shots:
        print(f"  {shot}")
    # What stays is told to the servers: the link Wine cannot remove, and nothing else.
    left_reports = [info for code, info in events if code == "12990201"]
    expected_left = 1 if link_stayed else 0
    ok = (first.returncode == 0 and finished and closed and deleted and
          sorted(code for code, _ in events if code != "12990201") == ["12040000", "12060000"] and
          len(left_reports) == expected_left and all("sharedassets," in info for info in left_reports))
    print("demo " + ("completed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
