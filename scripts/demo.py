#!/usr/bin/env python3
"""The main job: a run of uninst.exe on a sample installation under Wine.

Creates the installation (the game's files and the installer's
installedFileList.txt), starts uninst.exe there without arguments as the
shortcut would, and reports what happened: the relaunch copy, the wizard's
window, the statistics files written at start-up, and a screenshot.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

CONFIG = """[game]
chsName=示例游戏
enName=SampleGame
Gameid=1001
Gversion=1.0.0
website=https://example.com/
[survey]
surveytoken=demo
surveyurl=http://127.0.0.1:18081/survey/
[SkipDir]
totalnum=1
0=Save
[SkipFile]
totalnum=1
0=Settings.ini
[shortcut]
totalnum=1
0=示例游戏.lnk
"""


def wine_output(*args):
    # Through a file, not a pipe: a Wine service started on the way may keep a
    # pipe open long after the program ended.
    with tempfile.TemporaryFile() as out:
        subprocess.run(["wine", *args], stdout=out, stderr=subprocess.DEVNULL, timeout=60)
        out.seek(0)
        return out.read().decode(errors="replace").strip()


def unix_path(windows_path):
    return pathlib.Path(subprocess.run(["winepath", "-u", windows_path], capture_output=True,
                                       text=True).stdout.strip())


def window_ids(name):
    found = subprocess.run(["xdotool", "search", "--name", name], capture_output=True, text=True)
    return found.stdout.split()


def wait_for_window(name, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        ids = window_ids(name)
        if ids:
            return ids[0]
        time.sleep(0.2)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default=None, help="folder for the report and screenshots")
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()
    out = pathlib.Path(args.out or build / "demo").resolve()
    out.mkdir(parents=True, exist_ok=True)

    drive_c = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c"
    install = drive_c / "Games" / "Sample Game"
    shutil.rmtree(install, ignore_errors=True)
    (install / "Save").mkdir(parents=True)
    (install / "Data").mkdir()
    (install / "Data" / "level1.pak").write_bytes(os.urandom(4096))
    (install / "Save" / "slot1.sav").write_text("progress")
    (install / "Settings.ini").write_text("[video]\nwidth=800\n")
    (install / "installedFileList.txt").write_bytes(b"\xff\xfe" + CONFIG.replace("\n", "\r\n").encode("utf-16-le"))
    shutil.copy(build / "app" / "uninst.exe", install / "uninst.exe")

    local_appdata = unix_path(wine_output("cmd", "/c", "echo %LOCALAPPDATA%"))
    temp = unix_path(wine_output("cmd", "/c", "echo %TEMP%"))
    copy = local_appdata / "uninst.exe"
    for stale in (copy, temp / "Serverlist.ini", temp / "SystemInfoKeys.xml"):
        stale.unlink(missing_ok=True)

    print(f"sample installation: C:\\Games\\Sample Game ({install})")
    started = time.time()
    first = subprocess.run(["wine", "C:\\Games\\Sample Game\\uninst.exe"], timeout=60)
    print(f"first process (no arguments) ended with code {first.returncode} after {time.time() - started:.1f} s")

    window = wait_for_window("卸载程序", 30)
    print(f"relaunch copy written: {copy.exists()} ({copy})")
    print(f"wizard window: {'shown' if window else 'NOT shown'}")
    for name in ("Serverlist.ini", "SystemInfoKeys.xml"):
        path = temp / name
        print(f"{name} in TEMP: {path.stat().st_size if path.exists() else 'missing'} bytes")
    if window:
        time.sleep(1.5)
        shot = out / "window.png"
        subprocess.run(["import", "-window", "root", str(shot)], check=False)
        print(f"screenshot: {shot}")
        subprocess.run(["xdotool", "windowclose", window], check=False)
        deadline = time.time() + 20
        while window_ids("卸载程序") and time.time() < deadline:
            time.sleep(0.2)
        print(f"wizard closed: {not window_ids('卸载程序')}")
    remaining = sorted(str(p.relative_to(install)) for p in install.rglob("*"))
    print("installation now holds:", ", ".join(remaining))
    return 0 if (first.returncode == 0 and window and copy.exists()) else 1


if __name__ == "__main__":
    sys.exit(main())
