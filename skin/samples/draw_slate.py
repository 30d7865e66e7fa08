#!/usr/bin/env python3
"""Draws the images of the "slate" sample skin (skin/samples/slate).

A second look for the same wizard: flat slate-blue panels, a teal accent and
white type, where the built-in skin has warm paper and gold. It shows that a
publisher's skin is a folder of its own and that the kit needs nothing of the
built-in art. The images were drawn with this script and are kept in the
folder as a publisher would hand them over; run it again after a change:

  python3 skin/samples/draw_slate.py [--out skin/samples/slate]

Each image is drawn at 100 %, 150 % and 200 % (image/, image@1.5x/,
image@2x/) from the same 100 % coordinates, at the sizes of the skin table.
Needs ImageMagick's convert, DejaVu Sans (fonts-dejavu-core) and Droid Sans
Fallback (fonts-droid-fallback).
"""
import argparse
import concurrent.futures
import math
import os
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "art"))
import skin_table  # noqa: E402
from render_art import FONT, SANS, find_convert  # noqa: E402

NIGHT, SLATE, PANEL, LINE = "#141b24", "#1f2b38", "#263545", "#3a4d61"
TEAL, TEAL_LIGHT, TEAL_DARK = "#2bb3a3", "#45d1c0", "#1d8276"
WHITE, MUTED, DISABLED = "#f2f6f9", "#9fb1c2", "#55687a"


def px(v, s):
    return int(v * s + 1e-9)


class Image:
    """One image drawn as convert arguments at scale s."""

    def __init__(self, w, h, s, background="none"):
        self.w, self.h, self.s = w, h, s
        self.args = ["-size", f"{px(w, s)}x{px(h, s)}", f"xc:{background}"]

    def draw(self, mvg):
        """MVG in 100 % coordinates."""
        self.args += ["-draw", f"affine {self.s},0,0,{self.s},0,0 {mvg}"]
        return self

    def gradient(self, x0, y0, x1, y1, top, bottom):
        w, h = px(x1 - x0, self.s), px(y1 - y0, self.s)
        self.args += ["(", "-size", f"{w}x{h}", f"gradient:{top}-{bottom}", ")", "-geometry",
                      f"+{px(x0, self.s)}+{px(y0, self.s)}", "-composite"]
        return self

    def text(self, words, size, colour, x0, y0, x1, y1, font=FONT):
        """Words centred in the 100 % box x0,y0..x1,y1."""
        w, h = px(x1 - x0, self.s), px(y1 - y0, self.s)
        self.args += ["(", "-size", f"{w}x{h}", "xc:none", "-font", font, "-pointsize", f"{size * self.s:.1f}",
                      "-fill", colour, "-gravity", "center", "-annotate", "+0+0", words, ")", "-gravity",
                      "NorthWest", "-geometry", f"+{px(x0, self.s)}+{px(y0, self.s)}", "-composite"]
        return self


def rrect(x0, y0, x1, y1, r, fill, stroke="none", width=1):
    return f"fill {fill} stroke {stroke} stroke-width {width} roundrectangle {x0},{y0} {x1},{y1} {r},{r}"


def window_background(s):
    im = Image(800, 495, s, SLATE)
    im.draw(f"fill {NIGHT} rectangle 0,0 800,110")
    im.draw(f"fill {TEAL} rectangle 0,107 800,110")
    for i in range(8):  # a row of fading squares along the band
        im.draw(f"fill rgba(69,209,192,{0.05 + 0.03 * i:.2f}) rectangle {230 + i * 34},40 {254 + i * 34},64")
    return im


def page(s, accent):
    im = Image(800, 385, s, SLATE)
    im.draw(rrect(20, 20, 780, 365, 10, PANEL, LINE, 1))
    return accent(im)


def step01(s):
    def art(im):
        im.draw(f"fill rgba(43,179,163,0.18) circle 640,190 640,60")
        im.draw(f"fill rgba(43,179,163,0.32) circle 640,190 640,110")
        im.draw(f"fill none stroke {TEAL_LIGHT} stroke-width 3 circle 640,190 640,150")
        return im.text("SLATE", 22, MUTED, 560, 290, 720, 320, font=SANS)
    return page(s, art)


def banner(s):
    im = Image(800, 385, s, SLATE)
    for i, colour in enumerate(("#22374a", "#254458", "#285266", "#2b6174")):
        y = 120 + i * 45
        im.draw(f"fill {colour} polygon 0,{y + 60} 200,{y} 420,{y + 50} 620,{y - 10} 800,{y + 40} 800,385 0,385")
    im.draw(f"fill {TEAL_LIGHT} circle 150,80 150,58")
    return im


def step04(s):
    def art(im):
        im.draw(f"fill rgba(43,179,163,0.2) circle 660,130 660,60")
        im.draw(f"fill none stroke {TEAL_LIGHT} stroke-width 8 stroke-linecap round stroke-linejoin round "
                "polyline 630,130 652,152 692,108")
        return im
    return page(s, art)


def logo(s):
    im = Image(181, 101, s)
    im.draw(rrect(4, 8, 176, 68, 8, TEAL_DARK))
    im.draw(rrect(10, 14, 170, 62, 6, "none", TEAL_LIGHT, 1.5))
    return im.text("SLATE", 26, WHITE, 4, 8, 176, 68, font=SANS)


def caption_button(s, icon, hot):
    im = Image(35, 140, s)
    for i, fill in enumerate(("none", hot, TEAL_DARK, "none")):
        y = i * 35
        if fill != "none":
            im.draw(rrect(2, y + 2, 33, y + 33, 6, fill))
        colour = DISABLED if i == 3 else WHITE
        im.draw(f"fill none stroke {colour} stroke-width 2 stroke-linecap round {icon(y)}")
    return im


def strip(w, s, label, filled, with_disabled):
    im = Image(w, 174, s)
    states = [(TEAL, WHITE), (TEAL_LIGHT, WHITE), (TEAL_DARK, MUTED)] + ([(LINE, DISABLED)] if with_disabled else [])
    for i, (colour, ink) in enumerate(states):
        y = i * 44
        if filled:
            im.draw(rrect(1, y + 1, w - 1, y + 41, 6, colour))
        else:
            im.draw(rrect(1.5, y + 1.5, w - 1.5, y + 40.5, 6, "rgba(43,179,163,0.12)", colour, 2))
        im.text(label, 15, ink, 0, y, w, y + 42)
    return im


def checkbox(s):
    im = Image(14, 42, s)
    im.draw(rrect(1, 1, 13, 13, 2, "none", MUTED, 1.2))
    im.draw(rrect(1, 15, 13, 27, 2, "rgba(69,209,192,0.2)", TEAL_LIGHT, 1.2))
    im.draw(rrect(1, 29, 13, 41, 2, TEAL, TEAL, 1.2))
    return im.draw(f"fill none stroke {WHITE} stroke-width 1.8 polyline 3.5,35 6,38 10.5,32")


def scrollbar(s):
    im = Image(90, 427, s)
    for column, fill in enumerate((LINE, TEAL_DARK, TEAL)):
        x = column * 16
        for top in (0, 32):  # up and down buttons
            im.draw(rrect(x + 2, top + 2, x + 14, top + 14, 3, fill))
        im.draw(rrect(x + 4, 50, x + 12, 62, 3, fill))  # thumb
    return im.draw(f"fill {PANEL} rectangle 4,16 12,32")


def progress(s, fore):
    im = Image(740, 20, s)
    if fore:
        im.gradient(0, 4, 740, 16, TEAL_DARK, TEAL_LIGHT)
    else:
        im.draw(rrect(0, 4, 740, 16, 6, NIGHT, LINE, 1))
    return im


def finish(s, fill, ink):
    im = Image(250, 100, s)
    im.draw(rrect(25, 20, 225, 80, 12, fill))
    return im.text("完成", 26, ink, 25, 20, 225, 80)


def game(s, k):
    hues = ("#3c6e91", "#7a4f8c", "#8c6a3c", "#3c8c5e")
    im = Image(160, 270, s)
    for i in range(3):
        y = i * 90
        im.draw(rrect(2, y + 2, 158, y + 88, 8, hues[k - 1], TEAL_LIGHT if i == 1 else LINE, 2))
        im.draw(f"fill rgba(255,255,255,0.12) polygon 10,{y + 80} 60,{y + 30} 95,{y + 60} 120,{y + 40} 150,{y + 80}")
        im.text(f"GAME {k}", 16, WHITE if i < 2 else MUTED, 2, y + 2, 158, y + 50, font=SANS)
    return im


def minimise(y):
    return f"line 11,{y + 18} 24,{y + 18}"


def close(y):
    return f"line 12,{y + 12} 23,{y + 23} line 23,{y + 12} 12,{y + 23}"


DRAWINGS = {
    "UninstallBK.png": window_background,
    "Game_Logo01.png": logo,
    "UnistallMin.png": lambda s: caption_button(s, minimise, "rgba(255,255,255,0.16)"),
    "UnistallClose.png": lambda s: caption_button(s, close, "#c0453a"),
    "scrollbar.png": scrollbar,
    "UninstallStep01_BK.png": step01,
    "CloseUnistall01.png": lambda s: strip(170, s, "留下再战", False, True),
    "CloseUnistall02.png": lambda s: strip(170, s, "取消卸载", False, True),
    "UninstallNextStep.png": lambda s: strip(100, s, "继续卸载", True, True),
    "BeginUnistall.png": lambda s: strip(100, s, "开始卸载", True, True),
    "Checkbox.png": checkbox,
    "UninstallBanner01.png": banner,
    "UnistallProgressBack02.png": lambda s: progress(s, False),
    "UnistallProgressFore02.png": lambda s: progress(s, True),
    "UninstallStep04_BK.png": step04,
    "UnistallFinished_Normal.png": lambda s: finish(s, TEAL, WHITE),
    "UnistallFinished_Hover.png": lambda s: finish(s, TEAL_LIGHT, WHITE),
    "UnistallFinished_Click.png": lambda s: finish(s, TEAL_DARK, MUTED),
} | {f"Game0{k}.png": (lambda s, k=k: game(s, k)) for k in range(1, 5)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=str(HERE / "slate"), help="the skin folder")
    args = parser.parse_args()
    assert set(DRAWINGS) == set(skin_table.IMAGES), "every image of the table is drawn"
    convert = find_convert()
    jobs = []
    for folder, scale in ((skin_table.IMAGE_DIR, 1.0),) + tuple(skin_table.SCALED_IMAGE_SETS):
        target = pathlib.Path(args.out) / folder
        target.mkdir(parents=True, exist_ok=True)
        for name, drawing in DRAWINGS.items():
            jobs.append([convert, *drawing(scale).args, "-strip", "-define", "png:exclude-chunks=date,time",
                         str(target / name)])
    with concurrent.futures.ThreadPoolExecutor(min(6, os.cpu_count() or 2)) as pool:
        for f in [pool.submit(subprocess.run, job, check=True) for job in jobs]:
            f.result()
    return 0


if __name__ == "__main__":
    sys.exit(main())
