#!/usr/bin/env python3
"""Designer's preview: the four wizard pages as the layouts place them.

Not part of the build. It pastes the rendered images and the layout texts
at the positions that follow from the layouts (worked out by
hand below, in window coordinates), so that the artwork can be judged in
place before the UI kit draws it for real.

Usage: mockup.py --images DIR --out DIR [--state normal|hot|pushed]
Writes page1.png .. page4.png and states.png (every button strip on a
neutral ground).
"""
import argparse
import pathlib
import subprocess
import sys
import unicodedata

sys.dont_write_bytecode = True  # imported from the build: keep the source tree clean
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import render_art as ra  # noqa: E402

SANS_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def runs(s):
    """Split a text into runs of CJK and of other characters."""
    out = []
    for ch in s:
        cjk = ord(ch) > 0x2e80 or unicodedata.east_asian_width(ch) in ("W", "F")
        if out and out[-1][0] == cjk:
            out[-1][1] += ch
        else:
            out.append([cjk, ch])
    return out


def label(s, size, color):
    """One line of text as an image, CJK in Droid, the rest in DejaVu."""
    parts = []
    for cjk, chunk in runs(s):
        parts += ["(", "-background", "none", "-fill", color, "-font", ra.FONT if cjk else SANS_REGULAR,
                  "-pointsize", str(size), f"label:{chunk}", ")"]
    return ["(", *parts, "-gravity", "South", "-background", "none", "+append", "-gravity", "NorthWest", ")"]


def put_text(s, size, color, x, y, box_h):
    """Text left-aligned at x, centred vertically in a box of height box_h at y."""
    est = int(size * 1.35)
    return ra.over(label(s, size, color), x, y + (box_h - est) // 2)


def crop(img, y, h, w):
    return ["(", img, "-crop", f"{w}x{h}+0+{y}", "+repage", ")"]


STATE = {"normal": 0, "hot": 1, "pushed": 2}


def page(images, n, state):
    i = lambda name: str(images / name)
    s = STATE[state]
    args = [i("UninstallBK.png")]
    args += ra.over([i("Game_Logo01.png")], 30, 30)
    args += ra.over(crop(i("UnistallMin.png"), 35 * s, 35, 35), 680, 30)
    args += ra.over(crop(i("UnistallClose.png"), 35 * s, 35, 35), 725, 30)
    if n == 1:
        args += ra.over([i("UninstallStep01_BK.png")], 0, 110)
        args += put_text("送君归去愁不尽，重聚何时？", 28, "#1f1f1f", 95, 160, 60)
        args += ra.over(crop(i("CloseUnistall01.png"), 44 * s, 42, 170), 95, 239)
        args += ra.over(crop(i("UninstallNextStep.png"), 44 * s, 42, 100), 285, 239)
    elif n == 2:
        args += put_text("我们一定是哪里做的不够好？", 20, "#1f1f1f", 30, 125, 50)
        titles = ["技术问题：", "自身行为：", "游戏性问题：", "游戏性问题："]
        for r in range(4):
            y = 175 + 32 * r
            args += put_text(titles[r], 14, "#1f1f1f", 30, y, 32)
            for c in range(4):
                x = 145 + int(156.25 * c)
                cell = 2 if (r + c) % 3 == 0 else 0
                args += ra.over(crop(i("Checkbox.png"), 14 * cell, 14, 14), x, y + 4)
                args += put_text(f"选项 {r + 1}-{c + 1}", 14, "#444444", x + 20, y, 27)
        args += put_text("其他原因（140字以内）：", 14, "#1f1f1f", 30, 303, 32)
        args += ["-fill", "none", "-stroke", "#636362", "-draw", "rectangle 30.5,335.5 769.5,404.5", "-stroke", "none"]
        args += ra.over(crop(i("scrollbar.png"), 0, 16, 16), 753, 336)
        args += ra.over(["(", i("scrollbar.png"), "-crop", "16x16+0+16", "+repage", "-scale", "16x36!", ")"], 753, 352)
        args += ra.over(crop(i("scrollbar.png"), 32, 16, 16), 753, 388)
        args += ra.over(["(", i("scrollbar.png"), "-crop", "16x16+0+48", "+repage", "-scale", "16x20!", ")"], 753, 356)
        args += ra.over(crop(i("CloseUnistall02.png"), 44 * s, 42, 170), 480, 424)
        args += ra.over(crop(i("BeginUnistall.png"), 44 * s, 42, 100), 670, 424)
    elif n == 3:
        args += ra.over([i("UninstallBanner01.png")], 0, 110)
        args += put_text("正在卸载：", 14, "#1f1f1f", 30, 405, 30)
        args += put_text("20%", 14, "#1f1f1f", 90, 405, 30)
        args += ra.over([i("UnistallProgressBack02.png")], 30, 435)
        args += ra.over(["(", i("UnistallProgressFore02.png"), "-crop", "148x20+0+0", "+repage", ")"], 30, 435)
    else:
        args += ra.over([i("UninstallStep04_BK.png")], 0, 110)
        finish = {0: "Normal", 1: "Hover", 2: "Click"}[s]
        args += ra.over([i(f"UnistallFinished_{finish}.png")], 275, 200)
        args += put_text("Oronde世界，你永远的家，请常来看看！", 14, "#1f1f1f", 30, 316, 23)
        for k, x in enumerate((95, 320, 545)):
            args += ra.over(crop(i(f"Game0{k + 1}.png"), 90 * s, 90, 160), x, 349)
    return args


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--images", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--state", default="normal", choices=sorted(STATE))
    args = parser.parse_args()
    images, out = pathlib.Path(args.images), pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    convert = ra.find_convert()
    for n in range(1, 5):
        subprocess.run([convert, *page(images, n, args.state), f"PNG24:{out / f'page{n}.png'}"], check=True)
    strips = ["UnistallMin.png", "UnistallClose.png", "Checkbox.png", "CloseUnistall01.png", "UninstallNextStep.png",
              "CloseUnistall02.png", "BeginUnistall.png", "Game01.png", "Game02.png", "Game03.png", "Game04.png",
              "scrollbar.png"]
    cmd = [convert, "-background", "#7a7488", "-gravity", "North"]
    for name in strips:
        cmd += ["(", str(images / name), "-bordercolor", "#7a7488", "-border", "6", ")"]
    cmd += ["+append", "(", "-background", "#e9e2d4"]
    for name in ("UnistallFinished_Normal.png", "UnistallFinished_Hover.png", "UnistallFinished_Click.png",
                 "Game_Logo01.png"):
        cmd += ["(", str(images / name), "-bordercolor", "#2a2348" if "Logo" in name else "#e9e2d4",
                "-border", "6", ")"]
    cmd += ["+append", ")", "(", str(images / "UnistallProgressBack02.png"), str(images / "UnistallProgressFore02.png"),
            "-background", "#e9e2d4", "-append", ")", "-gravity", "NorthWest", "-append", f"PNG24:{out / 'states.png'}"]
    subprocess.run(cmd, check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
