#!/usr/bin/env python3
"""Renders every image of the uninstall skin (the skin's image table).

All pictures are drawn from nothing but ImageMagick's `convert` and two
Debian fonts: Droid Sans Fallback (fonts-droid-fallback) for the Chinese
labels, DejaVu (fonts-dejavu-core) for the few Latin word marks, since the
Droid font has no Latin letters or digits. Shapes that look hand-made (mountain ridges,
stars, willow strands) come from a seeded random generator, so two runs give
the same pixels; PNG time chunks are left out, so they give the same bytes.

Usage: render_art.py --out-dir DIR [--jobs N] [--scale S]

Every image is drawn at a scale: 1 for 100 % displays, 1.5 and 2 for the
sets a window of 150 % and 200 % takes. All coordinates below are those of
the 100 % design; the helpers multiply sizes, offsets, font sizes and blur
radii by the scale and draw shapes through a scaled MVG transform, so each
set is drawn afresh at its own resolution, never enlarged. A size or
offset is rounded down, as the kit rounds every scaled edge down, so state
strips and source rectangles stay in proportion.

The design, top to bottom of the 800 x 495 window:
  - a night-sky caption band (0..110) with stars, ridges and a gold rule,
    carrying the logo and the minimise / close buttons;
  - below it warm "paper": page 2 draws straight on it, pages 1 and 4 have
    backgrounds cut from the same paper with art added (a dusk river with
    willows for the farewell, a soft sunburst for "finished"), page 3 has a
    fantasy landscape banner that fades into the paper where the progress
    bar sits.
Buttons are rounded, gradient filled, with their Chinese label drawn in.
"""
import argparse
import concurrent.futures
import math
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # imported from the build: keep the source tree clean
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
import skin_table  # noqa: E402

# Chinese labels. The font has no Latin letters or digits, so Latin word
# marks use DejaVu (Debian's fonts-dejavu-core).
FONT = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_PACKAGES = {FONT: "fonts-droid-fallback", SERIF: "fonts-dejavu-core", SANS: "fonts-dejavu-core"}
CONVERT_CANDIDATES = ("convert-im6.q16", "convert-im6", "convert")

WINDOW_W, WINDOW_H, CAPTION_H = 800, 495, 110
PAGE_H = WINDOW_H - CAPTION_H  # 385: pages 1, 3 (banner) and 4 start at y 110

# Palette.
INK = "#1f1f1f"
PAPER_TOP, PAPER_BOTTOM = "#f8f4ec", "#ece4d4"
GOLD_LIGHT, GOLD, GOLD_DARK = "#ffd98a", "#eaa53f", "#b86e1a"
MUTED_TEXT = "#8a7c68"


# The scale of the set being drawn; set by render() before any drawing.
SCALE = 1.0


def px(v):
    """A size or offset of the 100 % design, in pixels of the set being drawn."""
    return math.floor(v * SCALE + 1e-9)


def scaled_mvg(mvg):
    """MVG drawn in the 100 % design's coordinates (stroke widths follow)."""
    return mvg if SCALE == 1 else f"affine {SCALE},0,0,{SCALE},0,0 {mvg}"


class ToolMissing(RuntimeError):
    pass


def find_convert():
    """Path of ImageMagick's convert (the real one, not a wrapper of it)."""
    override = os.environ.get("SKIN_CONVERT")
    if override:
        if shutil.which(override):
            return shutil.which(override)
        raise ToolMissing(f"SKIN_CONVERT={override} is not an executable")
    for name in CONVERT_CANDIDATES:
        path = shutil.which(name)
        if path:
            return path
    raise ToolMissing("ImageMagick's convert is not installed (Debian package imagemagick)")


def check_fonts():
    for path, package in FONT_PACKAGES.items():
        if not os.path.isfile(path):
            raise ToolMissing(f"font {path} is missing (Debian package {package})")


# ---------------------------------------------------------------------------
# Argument builders. Each returns a list of convert arguments that leaves one
# image on the stack; `over` composites such a layer onto the image below it.

def paren(*parts):
    out = ["("]
    for p in parts:
        out += p
    return out + [")"]


def canvas(w, h, color="none"):
    return ["-size", f"{px(w)}x{px(h)}", f"xc:{color}"]


def vgrad(w, h, stops):
    """Opaque vertical gradient through stops [(fraction, colour), ...]."""
    w, h = px(w), px(h)
    ys = [round(f * h) for f, _ in stops]
    ys[0], ys[-1] = 0, h
    args = ["("]
    for (_, c0), (_, c1), y0, y1 in zip(stops, stops[1:], ys, ys[1:]):
        if y1 > y0:
            args += ["-size", f"1x{y1 - y0}", f"gradient:{c0}-{c1}"]
    return args + ["-append", "-scale", f"{w}x{h}!", ")"]


def hgrad(w, h, stops):
    """Opaque horizontal gradient, left to right."""
    col = vgrad(1, w, stops)
    return ["("] + col + ["-rotate", "-90", "-scale", f"{px(w)}x{px(h)}!", ")"]


def mask(w, h, mvg):
    """White shape on transparent: the alpha to cut a fill with."""
    return ["(", *canvas(w, h), "-fill", "white", "-stroke", "none", "-draw", scaled_mvg(mvg), ")"]


def cut(fill, shape):
    """The fill, kept only where the shape is (alpha multiplied)."""
    # The fill needs an alpha channel of its own first: without it IM6 keeps the
    # cut-away pixels opaque black when the result is composited again.
    return ["(", *fill, "-alpha", "set", *shape, "-geometry", "+0+0", "-compose", "DstIn", "-composite", ")"]


def over(layer, x=0, y=0, compose="Over"):
    return [*layer, "-geometry", f"+{px(x)}+{px(y)}", "-compose", compose, "-composite"]


def alpha_scale(layer, factor):
    return ["(", *layer, "-channel", "A", "-evaluate", "multiply", f"{factor}", "+channel", ")"]


def draw(w, h, mvg, stroke="none", strokewidth=1, fill="none"):
    return ["(", *canvas(w, h), "-fill", fill, "-stroke", stroke, "-strokewidth", str(strokewidth),
            "-draw", scaled_mvg(mvg), ")"]


def clear(w, h, color):
    """A transparent canvas whose hidden colour is `color`, so that blurring a
    shape of that colour does not pull dark fringes in from transparent black."""
    return ["-size", f"{px(w)}x{px(h)}", f"xc:{color}", "-alpha", "transparent"]


def blurred(layer, sigma, tint=None):
    """The layer blurred; `tint` is the colour of its shapes (see `clear`)."""
    args = ["(", *layer]
    if tint:
        args += ["-background", tint, "-alpha", "background"]
    return args + ["-channel", "RGBA", "-blur", f"0x{sigma * SCALE:g}", "+channel", ")"]


def text(w, h, s, size, color, x=0, y=0, gravity="center", kerning=0, stroke=None, strokewidth=1, font=None):
    args = ["(", *canvas(w, h), "-font", font or FONT, "-pointsize", f"{size * SCALE:g}",
            "-kerning", f"{kerning * SCALE:g}",
            "-gravity", gravity, "-fill", color]
    if stroke:
        args += ["-stroke", stroke, "-strokewidth", f"{strokewidth * SCALE:g}"]
    else:
        args += ["-stroke", "none"]
    return args + ["-annotate", f"{round(x * SCALE):+d}{round(y * SCALE):+d}", s, "-gravity", "NorthWest", ")"]


def shadowed_text(w, h, s, size, color, shadow, x=0, y=0, dy=1, blur=0.8, **kw):
    """Text with a soft drop shadow beneath it."""
    return ["(", *blurred(text(w, h, s, size, shadow, x, y + dy, **kw), blur),
            *over(text(w, h, s, size, color, x, y, **kw)), ")"]


def gradient_text(w, h, s, size, stops, x=0, y=0, **kw):
    return cut(vgrad(w, h, stops), text(w, h, s, size, "white", x, y, **kw))


def rrect(x0, y0, x1, y1, r):
    return f"roundrectangle {x0},{y0} {x1},{y1} {r},{r}"


# ---------------------------------------------------------------------------
# Procedural shapes.

def ridge(rng, x0, x1, base, amp, step=5, waves=((0.011, 1.0), (0.029, 0.5), (0.083, 0.2))):
    phases = [rng.uniform(0, 2 * math.pi) for _ in waves]
    total = sum(a for _, a in waves)
    pts = []
    for x in range(x0, x1 + step, step):
        v = sum(a * math.sin(f * x + p) for (f, a), p in zip(waves, phases)) / total
        pts.append((x, base - amp * (0.5 + 0.5 * v) + rng.uniform(-0.6, 0.6)))
    return pts


def poly(pts):
    return "polygon " + " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)


def mountain(rng, w, base, amp, bottom, x0=0, **kw):
    pts = ridge(rng, x0, w, base, amp, **kw)
    return poly(pts + [(pts[-1][0], bottom), (x0, bottom)])


def stars(rng, w, y0, y1, count, alpha=1.0, rmax=1.1):
    prims = []
    for _ in range(count):
        x, y = rng.uniform(2, w - 2), rng.uniform(y0, y1)
        r = rng.uniform(0.35, rmax)
        a = rng.uniform(0.25, 0.9) * alpha
        prims.append(f"fill rgba(255,246,225,{a:.2f}) circle {x:.1f},{y:.1f} {x + r:.2f},{y:.1f}")
    return " ".join(prims)


def glow(w, h, cx, cy, r, color, sigma):
    """A soft light: a disc blurred at quarter size and enlarged again."""
    q = 4 * SCALE
    small = ["(", "-size", f"{max(1, math.floor(px(w) / q))}x{max(1, math.floor(px(h) / q))}", f"xc:{color}",
             "-alpha", "transparent", "-fill", color, "-draw",
             f"circle {cx * SCALE / q:.1f},{cy * SCALE / q:.1f} {(cx + r) * SCALE / q:.1f},{cy * SCALE / q:.1f}",
             "-channel", "RGBA", "-blur", f"0x{sigma * SCALE / q:.1f}", "+channel",
             "-resize", f"{px(w)}x{px(h)}!", ")"]
    return small


def birds(pts, color, width=1.1):
    prims = []
    for x, y, s in pts:
        prims.append(f"path 'M {x - s},{y - s * 0.4} Q {x - s * 0.45},{y - s * 0.7} {x},{y} "
                     f"Q {x + s * 0.45},{y - s * 0.7} {x + s},{y - s * 0.4}'")
    return draw(WINDOW_W, PAGE_H, " ".join(prims), stroke=color, strokewidth=width)


def castle(cx, base):
    """Silhouette of a keep with three towers standing on y = base."""
    p = []
    p.append(f"rectangle {cx - 22},{base - 42} {cx + 22},{base}")
    for i in range(-22, 22, 8):  # battlements
        p.append(f"rectangle {cx + i},{base - 47} {cx + i + 4},{base - 42}")
    p.append(f"rectangle {cx - 36},{base - 58} {cx - 24},{base}")
    p.append(f"polygon {cx - 39},{base - 58} {cx - 30},{base - 80} {cx - 21},{base - 58}")
    p.append(f"rectangle {cx + 24},{base - 66} {cx + 38},{base}")
    p.append(f"polygon {cx + 21},{base - 66} {cx + 31},{base - 92} {cx + 41},{base - 66}")
    p.append(f"rectangle {cx - 7},{base - 64} {cx + 7},{base - 40}")
    p.append(f"polygon {cx - 10},{base - 64} {cx},{base - 98} {cx + 10},{base - 64}")
    p.append(f"line {cx},{base - 98} {cx},{base - 108}")
    p.append(f"polygon {cx},{base - 108} {cx + 9},{base - 105} {cx},{base - 102}")
    return " ".join(p)


def castle_windows(cx, base):
    spots = [(-30, 46), (31, 52), (31, 40), (0, 54), (-12, 28), (12, 28), (0, 20)]
    return " ".join(f"rectangle {cx + dx - 1},{base - dy - 2} {cx + dx + 1},{base - dy + 2}" for dx, dy in spots)


# ---------------------------------------------------------------------------
# The renderer: one method per image of the table, plus two shared layers.

class Renderer:
    def __init__(self, convert, out_dir, tmp_dir):
        self.convert = convert
        self.out = pathlib.Path(out_dir)
        self.tmp = pathlib.Path(tmp_dir)

    def run(self, args, dest, opaque=False):
        fmt = "PNG24" if opaque else "PNG32"
        cmd = [self.convert, *args, "-strip", "-define", "png:exclude-chunk=date,time",
               f"{fmt}:{dest}"]
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if proc.returncode != 0:
            raise RuntimeError(f"convert failed for {dest}:\n{proc.stderr.decode(errors='replace')}")

    def emit(self, name, args, opaque=False):
        self.run(args, self.out / name, opaque)

    def stage(self, name):
        return str(self.tmp / name)

    # -- shared layers -----------------------------------------------------

    def paper(self):
        """The window's paper below the caption band, 800 x 495 (also under it)."""
        w, h = WINDOW_W, WINDOW_H
        args = vgrad(w, h, [(0, PAPER_TOP), (1, PAPER_BOTTOM)])
        grain = ["(", "-seed", "4242", *canvas(w, h, "gray50"), "+noise", "Gaussian",
                 "-colorspace", "Gray", "-blur", f"0x{0.7 * SCALE:g}", ")"]
        args += [*grain, "-compose", "Dissolve", "-define", "compose:args=5", "-composite"]
        # A faint warm light from the upper right and a shade at the bottom.
        args += over(alpha_scale(glow(w, h, 620, 160, 260, "#fffaf0", 120), 0.9))
        args += over(cut(vgrad(w, 90, [(0, "#e3d8c3"), (1, "#d8cab0")]),
                         ["(", *vgrad(w, 90, [(0, "black"), (1, "white")]), "-alpha", "copy", ")"]),
                     0, h - 90)
        self.run(args, self.stage("paper.png"), opaque=True)

    def caption_band(self):
        """The night-sky band of the top 110 pixels, with its shadow on the paper."""
        w, h = WINDOW_W, CAPTION_H
        rng = random.Random(110)
        args = vgrad(w, h, [(0, "#0d1330"), (0.55, "#221c47"), (1, "#3a2956")])
        args += over(alpha_scale(glow(w, h, 560, 120, 120, "#ff9f6e", 70), 0.55))
        args += over(alpha_scale(glow(w, h, 250, 130, 90, "#8f6bd6", 60), 0.35))
        args += over(draw(w, h, stars(rng, w, 4, 82, 90)))
        args += over(draw(w, h, "fill #2c2250 " + mountain(rng, w, 96, 26, h)))
        args += over(draw(w, h, "fill #1a1535 " + mountain(rng, w, 104, 14, h, step=4)))
        # Gold rule at the foot, strongest in the middle.
        rule = cut(hgrad(w, 2, [(0, "#6b5330"), (0.5, "#f0cd84"), (1, "#6b5330")]),
                   mask(w, 2, "rectangle 0,0 800,0"))
        args += over(rule, 0, h - 2)
        args += over(draw(w, 1, "fill #120f26 rectangle 0,0 800,1"), 0, h - 1)
        self.run(args, self.stage("caption.png"), opaque=True)

    def page_base(self, args_after, dest_name):
        """A page background: the paper below the band, with the band's shadow."""
        args = [self.stage("paper.png"), "-crop", f"{px(WINDOW_W)}x{px(PAGE_H)}+0+{px(CAPTION_H)}", "+repage"]
        args += args_after
        args += over(self.band_shadow())
        args += self.frame_edges(PAGE_H, top=False)
        self.emit(dest_name, args, opaque=True)

    @staticmethod
    def band_shadow():
        return cut(canvas(WINDOW_W, 12, "#2a1f3c"),
                   ["(", *vgrad(WINDOW_W, 12, [(0, "gray35"), (1, "black")]), "-alpha", "copy", ")"])

    @staticmethod
    def frame_edges(h, top=True):
        """The 1-pixel window outline (the window has no system frame)."""
        y0 = 0 if top else -1
        return ["-fill", "none", "-stroke", "#3b3152", "-strokewidth", "1",
                "-draw", scaled_mvg(f"rectangle 0.5,{y0 + 0.5} {WINDOW_W - 0.5},{h - 0.5}")]

    # -- window and pages --------------------------------------------------

    def window_background(self):
        args = [self.stage("paper.png")]
        args += over([self.stage("caption.png")])
        args += over(self.band_shadow(), 0, CAPTION_H)
        args += self.frame_edges(WINDOW_H)
        self.emit("UninstallBK.png", args, opaque=True)

    def step01_background(self):
        """Farewell: a dusk river with a boat under willows, fading into the paper."""
        w, h = WINDOW_W, PAGE_H
        rng = random.Random(101)
        scene = vgrad(w, h, [(0, "#f7f0e4"), (0.38, "#f5dcc0"), (0.66, "#efbf98"), (1, "#e8b08c")])
        scene += over(alpha_scale(glow(w, h, 590, 236, 110, "#fff0d2", 50), 0.95))
        scene += over(draw(w, h, "fill #fff6e6 circle 590,238 590,210"))
        scene += over(draw(w, h, "fill #dcb2a9 " + mountain(rng, w, 248, 70, h)))
        scene += over(draw(w, h, "fill #bb95a3 " + mountain(rng, w, 272, 46, h)))
        scene += over(draw(w, h, "fill #94799a " + mountain(rng, w, 292, 26, h, step=4)))
        water = vgrad(w, 52, [(0, "#ecd0bf"), (1, "#cfb2b5")])
        scene += over(water, 0, 296)
        shimmer = " ".join(
            f"fill rgba(255,246,228,{rng.uniform(0.35, 0.8):.2f}) ellipse 590,{y} {rng.uniform(6, 26):.0f},0.9 0,360"
            for y in range(300, 346, 4))
        scene += over(draw(w, h, shimmer))
        boat = ("fill #4b3d5c polygon 536,318 596,318 587,326 546,326 "
                "path 'M 552,318 Q 566,304 580,318 Z' "
                "rectangle 590,303 591.6,318 "
                "fill #4b3d5c circle 591,300 591,298 ")
        scene += over(draw(w, h, boat))
        scene += over(draw(w, h, "fill rgba(75,61,92,0.25) ellipse 566,330 30,2 0,360"))
        bank = "fill #7a6688 " + mountain(rng, w, 362, 20, h, step=4)
        scene += over(draw(w, h, bank))
        scene += over(birds([(590, 150, 7), (612, 140, 5), (628, 156, 4)], "#6d5a74"))
        scene += over(self.willow(rng))
        fade = ["(", *hgrad(w, h, [(0, "black"), (0.46, "black"), (0.54, "gray10"), (0.62, "gray35"),
                                   (0.7, "gray70"), (0.78, "gray93"), (0.84, "white"), (1, "white")]),
                "-alpha", "copy", ")"]
        art = cut(scene, fade)
        line = "无论你去往何方，奥隆德永远为你留一盏灯。"
        args = over(art)
        args += over(text(w, h, line, 14, MUTED_TEXT, 95, 196, gravity="NorthWest"))
        args += over(draw(w, h, "fill none rectangle 0,0 1,1 "
                                "stroke rgba(200,150,80,0.7) line 95,187 135,187"))
        self.page_base(args, "UninstallStep01_BK.png")

    def willow(self, rng):
        """Willow branches hanging from the upper right: the farewell tree."""
        w, h = WINDOW_W, PAGE_H
        strands, leaves = [], []
        for i in range(15):
            x0 = 806 - i * rng.uniform(8, 11)
            y0 = -4
            length = rng.uniform(90, 250)
            sway = rng.uniform(-22, 4)
            bend = rng.uniform(-14, 2)
            x3, y3 = x0 + sway, y0 + length
            strands.append(f"path 'M {x0:.1f},{y0:.1f} C {x0 + bend:.1f},{y0 + length * 0.35:.1f} "
                           f"{x3 - 4:.1f},{y0 + length * 0.7:.1f} {x3:.1f},{y3:.1f}'")
            for k in range(4, int(length / 9)):
                t = k * 9 / length
                bx = (1 - t) ** 3 * x0 + 3 * (1 - t) ** 2 * t * (x0 + bend) + 3 * (1 - t) * t * t * (x3 - 4) + t ** 3 * x3
                by = y0 + length * t
                side = 1 if k % 2 else -1
                ang = 62 * side + rng.uniform(-10, 10)
                a = rng.uniform(0.55, 0.95)
                leaves.append(f"push graphic-context translate {bx + side * 2.6:.1f},{by:.1f} rotate {ang:.0f} "
                              f"fill rgba(104,128,84,{a:.2f}) ellipse 0,0 4.2,1.3 0,360 pop graphic-context")
        art = draw(w, h, " ".join(strands), stroke="rgba(88,104,70,0.75)", strokewidth=1)
        art += over(draw(w, h, " ".join(leaves)))
        return ["(", *art, ")"]

    def banner(self):
        """Page 3: a fantasy dusk landscape that dissolves into the paper below."""
        w, h = WINDOW_W, PAGE_H
        rng = random.Random(303)
        scene = vgrad(w, h, [(0, "#121a3b"), (0.25, "#2a2558"), (0.45, "#5c3a6c"), (0.58, "#b86a6d"),
                             (0.66, "#eeaa78"), (1, "#f6c994")])
        scene += over(draw(w, h, stars(rng, w, 4, 120, 120)))
        scene += over(alpha_scale(glow(w, h, 560, 200, 150, "#ffc98c", 70), 0.8))
        scene += over(draw(w, h, "fill #fff1cf circle 560,202 560,172"))
        clouds = " ".join(
            f"fill rgba(255,{rng.randint(170, 205)},{rng.randint(150, 180)},{rng.uniform(0.25, 0.45):.2f}) "
            f"ellipse {rng.uniform(60, 760):.0f},{rng.uniform(150, 200):.0f} {rng.uniform(50, 120):.0f},{rng.uniform(3, 7):.0f} 0,360"
            for _ in range(9))
        scene += over(blurred(draw(w, h, clouds), 2.5))
        scene += over(draw(w, h, "fill #8a5577 " + mountain(rng, w, 226, 60, h)))
        scene += over(draw(w, h, "fill #5e3c66 " + mountain(rng, w, 246, 44, h)))
        cliff = [(0, 200), (60, 196), (130, 182), (170, 174), (250, 172), (290, 186), (330, 226),
                 (380, 248)] + ridge(rng, 380, w, 262, 18, step=4)[1:]
        near = "fill #2a1f42 " + poly(cliff + [(w, h), (0, h)]) + " " + castle(212, 176)
        scene += over(draw(w, h, near))
        scene += over(draw(w, h, "fill #ffce7a " + castle_windows(212, 176)))
        scene += over(birds([(470, 160, 8), (492, 150, 6), (508, 166, 5), (640, 140, 6)], "#3a2b4c", 1.3))
        # Title and motto in the sky.
        title = "ORONDE"
        scene += over(blurred(text(w, h, title, 50, "rgba(255,190,110,0.8)", 0, -124, kerning=12, font=SERIF),
                              6, tint="#ffbe6e"))
        scene += over(gradient_text(w, h, title, 50, [(0, "#fff3cf"), (0.55, "#f7c86a"), (1, "#c9832b")],
                                    0, -124, kerning=12, font=SERIF))
        scene += over(shadowed_text(w, h, "山高水长　后会有期", 17, "rgba(255,240,222,0.92)",
                                    "rgba(20,10,40,0.8)", 0, -74, blur=1.5))
        # Mist that carries the landscape into the paper under the progress bar.
        scene += over(cut(canvas(w, h, "#efe6d6"),
                          ["(", *vgrad(w, h, [(0, "black"), (0.6, "black"), (0.7, "gray55"), (0.78, "white"),
                                              (1, "white")]), "-alpha", "copy", ")"]))
        fade = ["(", *vgrad(w, h, [(0, "white"), (0.64, "white"), (0.76, "black"), (1, "black")]),
                "-alpha", "copy", ")"]
        args = over(cut(scene, fade))
        self.page_base(args, "UninstallBanner01.png")

    def step04_background(self):
        """Finished: a soft sunburst behind the finish button, a heading above it."""
        w, h = WINDOW_W, PAGE_H
        rng = random.Random(404)
        cx, cy = 400, 142
        rays = []
        for i in range(24):
            a0 = i * 15 + 3
            a1 = a0 + 6
            p = [(cx, cy)] + [(cx + 520 * math.cos(math.radians(a)), cy + 520 * math.sin(math.radians(a)))
                              for a in (a0, a1)]
            rays.append(poly(p))
        burst = cut(draw(w, h, "fill rgba(236,176,84,0.16) " + " ".join(rays)),
                    ["(", "-size", f"{px(w)}x{px(h)}", "radial-gradient:white-black", "-alpha", "copy", ")"])
        args = over(alpha_scale(glow(w, h, cx, cy, 170, "#fff2d2", 70), 0.9))
        args += over(burst)
        args += over(draw(w, h, "fill rgba(190,165,195,0.25) " + mountain(rng, w, 372, 30, h)))
        args += over(draw(w, h, "fill rgba(160,135,170,0.22) " + mountain(rng, w, 384, 18, h)))
        args += over(shadowed_text(w, h, "卸载已完成", 24, "#3a2e20", "rgba(255,255,255,0.9)",
                                   0, 36, gravity="North", kerning=4, blur=0.5))
        args += over(text(w, h, "感谢你在奥隆德度过的每一段时光", 13, MUTED_TEXT, 0, 72, gravity="North"))
        orn = ("stroke rgba(196,146,72,0.8) line 246,51 304,51 line 496,51 554,51 "
               "stroke none fill rgba(196,146,72,0.9) polygon 306,51 310,47 314,51 310,55 "
               "polygon 486,51 490,47 494,51 490,55")
        args += over(draw(w, h, orn))
        band = rrect(22, 233, 777, 338, 12)
        args += over(draw(w, h, band, fill="rgba(255,255,255,0.38)", stroke="rgba(150,125,90,0.28)"))
        self.page_base(args, "UninstallStep04_BK.png")

    # -- caption band controls ---------------------------------------------

    def logo(self):
        """Crest and word mark. Drawn in the top 84 rows: the caption band ends at 110,
        80 rows below the logo's top, where pages 1 and 4 begin."""
        w, h = 181, 101
        crest = ("polygon 29,3 55,40 29,77 3,40")
        inner = "polygon 29,11 48,40 29,69 10,40"
        args = canvas(w, h)
        args += over(blurred(draw(w, h, crest, fill="rgba(0,0,0,0.55)"), 2), 1, 2)
        args += over(cut(vgrad(w, h, [(0, "#fff0c0"), (0.45, "#e8b04c"), (0.8, "#a8661c"), (1, "#a8661c")]),
                         mask(w, h, crest)))
        args += over(cut(vgrad(w, h, [(0, "#2e2a66"), (0.8, "#16143a"), (1, "#16143a")]), mask(w, h, inner)))
        args += over(draw(w, h, "fill none stroke #f6d488 stroke-width 2.2 circle 29,40 29,28 "
                                "stroke-width 1 stroke rgba(246,212,136,0.7) line 29,16 29,24 line 29,56 29,64"))
        args += over(draw(w, h, "fill #fff6d8 polygon 29,33 31,38 36,40 31,42 29,47 27,42 22,40 27,38"))
        word = "ORONDE"
        mark = dict(gravity="NorthWest", kerning=1, font=SERIF)
        args += over(blurred(text(w, h, word, 20, "rgba(0,0,0,0.85)", 64, 17, stroke="rgba(0,0,0,0.8)",
                                  strokewidth=1.2, **mark), 1.5), 1, 2)
        args += over(gradient_text(w, h, word, 20, [(0, "#fff7d9"), (0.3, "#fff7d9"), (0.55, "#f3c15e"),
                                                    (1, "#b8752a")], 64, 17, **mark))
        args += over(draw(w, h, "stroke rgba(240,200,120,0.8) line 64,53 178,53"))
        args += over(shadowed_text(w, h, "奥隆德世界", 13, "#e9d6b0", "rgba(0,0,0,0.9)",
                                   65, 58, gravity="NorthWest", kerning=5, blur=1))
        self.emit("Game_Logo01.png", args)

    def caption_button(self, name, icon, hot_fill):
        """35 x 35 minimise / close states: normal, hot, pushed (and a dim fourth)."""
        w, h = 35, 35
        box = rrect(2.5, 2.5, 32.5, 32.5, 7)
        states = [
            ("rgba(255,255,255,0.07)", "rgba(255,255,255,0.28)", "rgba(255,255,255,0.88)", 0),
            (hot_fill, "rgba(255,255,255,0.55)", "white", 0),
            ("rgba(0,0,0,0.35)", "rgba(255,255,255,0.22)", "rgba(255,255,255,0.8)", 1),
            ("rgba(255,255,255,0.03)", "rgba(255,255,255,0.12)", "rgba(255,255,255,0.35)", 0),
        ]
        args = canvas(w, 140)
        for i, (fill, border, ink, dy) in enumerate(states):
            cell = draw(w, h, box, fill=fill, stroke=border)
            cell += over(draw(w, h, icon(dy), stroke=ink, strokewidth=1.8))
            args += over(["("] + cell + [")"], 0, i * 35)
        self.emit(name, args)

    # -- buttons -----------------------------------------------------------

    STYLES = {
        # role: gradient stops, border, label colour, label shadow
        "gold": ([(0, "#ffe09a"), (0.5, "#f0ac44"), (1, "#d6801d")], "#a35c17", "white", "rgba(120,60,0,0.85)"),
        "gold_hot": ([(0, "#fff1c4"), (0.5, "#ffc865"), (1, "#e99a30")], "#b56a1c", "white", "rgba(120,60,0,0.85)"),
        "gold_pushed": ([(0, "#d8892a"), (0.5, "#e9a544"), (1, "#f2bb5c")], "#8e5014", "#fff4dc", "rgba(100,50,0,0.9)"),
        "plain": ([(0, "#ffffff"), (1, "#e7e0d2")], "#b3a68f", "#4b4134", "rgba(255,255,255,0.9)"),
        "plain_hot": ([(0, "#ffffff"), (1, "#f3ead8")], "#c99a52", "#3c3227", "rgba(255,255,255,0.9)"),
        "plain_pushed": ([(0, "#e2dacb"), (1, "#f1ebe0")], "#a3967f", "#3c3227", "rgba(255,255,255,0.6)"),
        "disabled": ([(0, "#f0ede8"), (1, "#e4e0d8")], "#cfc9be", "#b2aba0", "rgba(255,255,255,0.0)"),
    }

    def button_state(self, w, h, label, style, size, kerning, pushed=False):
        stops, border, ink, shade = self.STYLES[style]
        body_h = h - 3
        dy = 1 if pushed else 0
        shape = rrect(0.5, 0.5 + dy, w - 1.5, body_h - 0.5 + dy, 7)
        cell = canvas(w, h)
        if not pushed:
            cell += over(blurred(draw(w, h, rrect(1, 2, w - 2, body_h + 1, 7), fill="rgba(90,60,20,0.28)"), 1))
        cell += over(cut(vgrad(w, h, [(0, stops[0][1])] + [(f * body_h / h, c) for f, c in stops]),
                         mask(w, h, shape)))
        if not pushed:
            cell += over(draw(w, h, rrect(1.5, 1.5, w - 2.5, body_h / 2, 6), fill="rgba(255,255,255,0.22)"))
        cell += over(draw(w, h, shape, stroke=border))
        if style.startswith("gold"):
            # White on gold needs a soft dark rim to read well.
            cell += over(blurred(text(w, h, label, size, shade, 0, dy, kerning=kerning, stroke=shade,
                                      strokewidth=2), 1.1))
        cell += over(shadowed_text(w, h, label, size, ink, shade, 0, -1 + dy, blur=0.6, kerning=kerning))
        return ["("] + cell + [")"]

    def button_strip(self, name, w, label, family, with_disabled, size=16, kerning=2):
        h, pitch = 42, 44
        styles = [family, family + "_hot", family + "_pushed"] + (["disabled"] if with_disabled else [])
        args = canvas(w, 174)
        for i, style in enumerate(styles):
            args += over(self.button_state(w, h, label, style, size, kerning, pushed=style.endswith("pushed")),
                         0, i * pitch)
        self.emit(name, args)

    def finish_button(self):
        w, h = 250, 100
        x0, y0, x1, y1 = 26, 22, 224, 76
        r = (y1 - y0) / 2
        variants = {
            "UnistallFinished_Normal.png": ("gold", 0.0, 0),
            "UnistallFinished_Hover.png": ("gold_hot", 0.8, 0),
            "UnistallFinished_Click.png": ("gold_pushed", 0.0, 1),
        }
        for name, (style, halo, dy) in variants.items():
            stops, border, ink, shade = self.STYLES[style]
            shape = rrect(x0, y0 + dy, x1, y1 + dy, r)
            args = canvas(w, h)
            if halo:
                args += over(alpha_scale(blurred(draw(w, h, rrect(x0 - 4, y0 - 4, x1 + 4, y1 + 4, r + 4),
                                                      fill="#ffc45c"), 7, tint="#ffc45c"), halo))
            if not dy:
                args += over(blurred(draw(w, h, rrect(x0 + 2, y0 + 4, x1 - 2, y1 + 4, r),
                                          fill="rgba(110,70,20,0.35)"), 3))
            fill = vgrad(w, h, [(0, stops[0][1])] + [((y0 + f * (y1 - y0)) / h, c) for f, c in stops]
                         + [(1, stops[-1][1])])
            args += over(cut(fill, mask(w, h, shape)))
            if not dy:
                args += over(draw(w, h, rrect(x0 + 3, y0 + 2, x1 - 3, y0 + r, r - 3), fill="rgba(255,255,255,0.25)"))
            args += over(draw(w, h, shape, stroke=border, strokewidth=1.2))
            # Check mark in a ring, then the label.
            cx, cy = 84, 49 + dy
            args += over(draw(w, h, f"fill rgba(255,255,255,0.22) stroke rgba(255,255,255,0.95) "
                                    f"stroke-width 2 circle {cx},{cy} {cx + 13},{cy}"))
            args += over(draw(w, h, f"fill none stroke white stroke-width 3 stroke-linecap round stroke-linejoin round "
                                    f"polyline {cx - 6},{cy} {cx - 1.5},{cy + 5} {cx + 7},{cy - 5}"))
            args += over(blurred(text(w, h, "完 成", 26, shade, 24, -1 + dy, kerning=6, stroke=shade, strokewidth=2.2), 1.4))
            args += over(shadowed_text(w, h, "完 成", 26, ink, shade, 24, -2 + dy, blur=0.8, kerning=6))
            self.emit(name, args)

    # -- page 2 and 3 parts ------------------------------------------------

    def checkbox(self):
        w = 14
        box = rrect(0.5, 0.5, 12.5, 12.5, 2.5)
        normal = cut(vgrad(w, w, [(0, "#ffffff"), (1, "#efe9dd")]), mask(w, w, box))
        normal += over(draw(w, w, box, stroke="#a89b85"))
        hot = cut(vgrad(w, w, [(0, "#fffdf6"), (1, "#fbefd8")]), mask(w, w, box))
        hot += over(draw(w, w, box, stroke="#d8952f"))
        sel = cut(vgrad(w, w, [(0, "#f8c566"), (1, "#d98a24")]), mask(w, w, box))
        sel += over(draw(w, w, box, stroke="#a9621b"))
        sel += over(draw(w, w, "polyline 3.2,6.8 5.8,9.6 10.6,3.8", stroke="white", strokewidth=1.9))
        args = canvas(w, 42)
        for i, cell in enumerate((normal, hot, sel)):
            args += over(["("] + cell + [")"], 0, i * 14)
        self.emit("Checkbox.png", args)

    def scrollbar(self):
        """Sprite sheet of the vertical scroll bar; only the 48 x 64 corner is used."""
        w, h = 90, 427
        args = canvas(w, h)
        looks = [("none", "#a0937d"), ("rgba(216,200,172,0.55)", "#6f604a"), ("rgba(196,176,142,0.75)", "#5a4c38")]
        for i, (bg, ink) in enumerate(looks):
            x = 16 * i
            for y, chevron in ((0, "polyline {a},{b} {c},{d} {e},{b}"), (32, "polyline {a},{d} {c},{b} {e},{d}")):
                cell = draw(16, 16, rrect(1.5, 1.5, 14.5, 14.5, 3), fill=bg)
                cell += over(draw(16, 16, chevron.format(a=4.5, b=9.8, c=8, d=6.2, e=11.5), stroke=ink, strokewidth=1.6))
                args += over(["("] + cell + [")"], x, y)
            thumb_fill = ("#cdbfa6", "#b7a584", "#9f8c6a")[i]
            thumb = draw(16, 16, rrect(4, 0.5, 11.5, 15.5, 3.7), fill=thumb_fill)
            args += over(thumb, x, 48)
        args += over(draw(16, 16, "rectangle 6,0 9.5,16", fill="rgba(190,176,150,0.35)"), 0, 16)
        self.emit("scrollbar.png", args)

    def progress(self):
        w, h = 740, 20
        shape = rrect(0.5, 0.5, w - 1.5, h - 1.5, 9)
        back = cut(vgrad(w, h, [(0, "#d9cfbd"), (0.35, "#e9e2d5"), (1, "#f4efe6")]), mask(w, h, shape))
        back += over(draw(w, h, shape, stroke="rgba(130,108,76,0.45)"))
        self.emit("UnistallProgressBack02.png", back)
        fore = cut(vgrad(w, h, [(0, "#ffe49a"), (0.45, "#f4b44c"), (1, "#d7821e")]), mask(w, h, shape))
        stripes = " ".join(f"polygon {x},0 {x + 9},0 {x - 1},20 {x - 10},20" for x in range(0, w + 20, 18))
        fore += over(cut(draw(w, h, stripes, fill="rgba(255,255,255,0.16)"), mask(w, h, shape)))
        fore += over(draw(w, h, rrect(3, 1.5, w - 4, 8, 5), fill="rgba(255,255,255,0.35)"))
        fore += over(draw(w, h, shape, stroke="rgba(160,90,20,0.7)"))
        self.emit("UnistallProgressFore02.png", fore)

    # -- page 4 game links -------------------------------------------------

    def game(self, k):
        w, h = 160, 90
        rng = random.Random(1000 + k)
        title, motto, scene = {
            1: ("星陨之境", "STELLARFALL", self.scene_space),
            2: ("剑影江湖", "BLADES OF JIANGHU", self.scene_ink),
            3: ("深海迷城", "ABYSSAL CITY", self.scene_sea),
            4: ("龙骑远征", "DRAGON MARCH", self.scene_dragon),
        }[k]
        base = self.stage(f"game{k}.png")
        art = scene(rng, w, h)
        art += over(cut(canvas(w, h, "#0b0716"),
                        ["(", *vgrad(w, h, [(0, "black"), (0.45, "black"), (1, "gray75")]), "-alpha", "copy", ")"]))
        art += over(shadowed_text(w, h, title, 17, "white", "rgba(0,0,0,0.9)", 9, 56,
                                  gravity="NorthWest", kerning=1, blur=1.2))
        art += over(text(w, h, motto, 7, "rgba(255,226,170,0.9)", 10, 77, gravity="NorthWest", kerning=1, font=SANS))
        self.run(art, base, opaque=True)
        shape = rrect(0.5, 0.5, w - 1.5, h - 1.5, 7)
        states = [
            ([base], "rgba(255,255,255,0.35)", 1),
            ([base, "-modulate", "112,112"], "#f3c15e", 2),
            ([base, "-modulate", "88,100"], "#c98a2e", 2),
        ]
        args = canvas(w, 270)
        for i, (img, ring, width) in enumerate(states):
            cell = cut(["("] + img + [")"], mask(w, h, shape))
            inner = rrect(0.5 + width / 2, 0.5 + width / 2, w - 1.5 - width / 2, h - 1.5 - width / 2, 7 - width / 2)
            cell += over(draw(w, h, inner, stroke=ring, strokewidth=width))
            args += over(["("] + cell + [")"], 0, i * 90)
        self.emit(f"Game0{k}.png", args)

    @staticmethod
    def scene_space(rng, w, h):
        s = vgrad(w, h, [(0, "#0b0b2a"), (0.6, "#2a1752"), (1, "#5b2a6e")])
        s += over(draw(w, h, stars(rng, w, 2, h - 2, 70, rmax=0.9)))
        s += over(alpha_scale(glow(w, h, 112, 34, 44, "#b779ff", 22), 0.7))
        s += over(cut(vgrad(w, h, [(0, "#ffd7a0"), (0.3, "#e0785a"), (0.55, "#6a2f6a"), (1, "#6a2f6a")]),
                      mask(w, h, "circle 112,34 112,6")))
        s += over(draw(w, h, "ellipse 112,36 46,8 195,345", stroke="rgba(255,220,180,0.85)", strokewidth=1.6))
        s += over(draw(w, h, "path 'M 18,10 L 58,34'", stroke="rgba(255,255,255,0.7)", strokewidth=1.2))
        s += over(draw(w, h, "fill white circle 58,34 59.5,34"))
        return ["("] + s + [")"]

    @staticmethod
    def scene_ink(rng, w, h):
        s = vgrad(w, h, [(0, "#efe6d2"), (1, "#d8ccb4")])
        s += over(draw(w, h, "fill #c8352a circle 118,24 118,12"))
        s += over(blurred(draw(w, h, "fill rgba(70,70,70,0.45) " + mountain(rng, w, 46, 34, h)), 1.2))
        s += over(blurred(draw(w, h, "fill rgba(40,40,40,0.7) " + mountain(rng, w, 64, 24, h)), 0.6))
        s += over(draw(w, h, "fill #1e1e1e polygon 10,60 24,46 30,52 40,40 48,60 "
                             "stroke #1e1e1e stroke-width 1.4 line 62,60 70,30"))
        return ["("] + s + [")"]

    @staticmethod
    def scene_sea(rng, w, h):
        s = vgrad(w, h, [(0, "#5fd0d8"), (0.45, "#1b6f98"), (1, "#082447")])
        rays = " ".join(f"polygon {x},0 {x + 10},0 {x + 30},{h} {x + 8},{h}" for x in (18, 58, 96, 130))
        s += over(blurred(draw(w, h, rays, fill="rgba(255,255,255,0.14)"), 2))
        ruins = ("polygon 20,90 20,56 28,50 36,56 36,90 "
                 "rectangle 46,62 52,90 rectangle 60,58 66,90 rectangle 44,56 68,60 "
                 "polygon 94,90 98,40 104,34 110,40 114,90 "
                 "rectangle 126,66 134,90")
        s += over(draw(w, h, "fill rgba(6,28,52,0.85) " + ruins))
        bubbles = " ".join(f"circle {x:.0f},{y:.0f} {x + r:.1f},{y:.0f}" for x, y, r in
                           ((rng.uniform(10, 150), rng.uniform(6, 60), rng.uniform(0.8, 2.4)) for _ in range(14)))
        s += over(draw(w, h, bubbles, stroke="rgba(220,250,255,0.75)", strokewidth=0.8))
        return ["("] + s + [")"]

    @staticmethod
    def scene_dragon(rng, w, h):
        s = vgrad(w, h, [(0, "#3b0d1a"), (0.5, "#b3361f"), (1, "#f39a3a")])
        s += over(alpha_scale(glow(w, h, 120, 50, 30, "#ffe08a", 18), 0.9))
        s += over(draw(w, h, "fill #2a0a12 " + mountain(rng, w, 66, 26, h)))
        wing = ("path 'M 40,28 Q 56,6 74,22 Q 80,10 96,8 Q 88,24 92,34 Q 76,30 70,36 "
                "Q 60,30 52,38 Q 50,30 40,28 Z' "
                "path 'M 70,34 Q 84,40 104,36 Q 92,44 72,40 Z'")
        s += over(draw(w, h, "fill #220810 " + wing))
        return ["("] + s + [")"]

def minimise_icon(dy):
    y = 18.5 + dy
    return f"line 11.5,{y} 23.5,{y}"


def close_icon(dy):
    a, b = 12 + dy, 23 + dy
    return f"line 12,{a} 23,{b} line 23,{a} 12,{b}"


def render(out_dir, jobs=None, scale=1.0):
    global SCALE
    SCALE = scale
    convert = find_convert()
    check_fonts()
    out = pathlib.Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="skin-art-") as tmp:
        r = Renderer(convert, out, tmp)
        workers = jobs or min(8, os.cpu_count() or 2)
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            for f in [pool.submit(r.paper), pool.submit(r.caption_band)]:
                f.result()
            tasks = [
                r.window_background, r.step01_background, r.banner, r.step04_background, r.logo,
                lambda: r.caption_button("UnistallMin.png", minimise_icon, "rgba(255,255,255,0.22)"),
                lambda: r.caption_button("UnistallClose.png", close_icon, "rgba(214,64,52,0.92)"),
                lambda: r.button_strip("CloseUnistall01.png", 170, "留下再战", "gold", True, size=18, kerning=6),
                lambda: r.button_strip("CloseUnistall02.png", 170, "取消卸载", "gold", True, size=18, kerning=6),
                lambda: r.button_strip("UninstallNextStep.png", 100, "继续卸载", "plain", True),
                lambda: r.button_strip("BeginUnistall.png", 100, "开始卸载", "plain", True),
                r.finish_button, r.checkbox, r.scrollbar, r.progress,
            ] + [(lambda k=k: r.game(k)) for k in range(1, 5)]
            for f in [pool.submit(t) for t in tasks]:
                f.result()
    missing = [n for n in skin_table.IMAGES if not (out / n).is_file()]
    if missing:
        raise RuntimeError(f"artwork not rendered: {', '.join(missing)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out-dir", required=True, help="folder that receives the PNG files")
    parser.add_argument("--jobs", type=int, default=None, help="parallel convert processes")
    parser.add_argument("--scale", type=float, default=1.0, help="1 (100 %%), 1.5 or 2: the set to draw")
    args = parser.parse_args()
    try:
        render(args.out_dir, args.jobs, args.scale)
    except ToolMissing as e:
        print(f"render_art: {e}", file=sys.stderr)
        return 2
    except RuntimeError as e:
        print(f"render_art: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
