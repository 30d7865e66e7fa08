#!/usr/bin/env python3
"""Tests of the skin archive checker (build_skin.py --check) and of the build.

The checker cases run on archives made here from the committed layouts and
stand-in PNG files of the table's sizes, so they need no ImageMagick. The
build cases run only where ImageMagick and the fonts are installed.

Run: python3 skin/test_build_skin.py   (or python3 -m unittest from skin/)
"""
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "art"))
import build_skin  # noqa: E402
import render_art  # noqa: E402
import skin_table  # noqa: E402


def png(width, height):
    """A valid, fully transparent RGBA PNG of the given size."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\0" * 4 * width for _ in range(height))
    return (build_skin.PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def layout(name):
    return (HERE / "layouts" / name).read_bytes()


def entries(**changes):
    """Archive entries of a good skin; a change maps an entry name to new bytes, or None to drop it."""
    out = {name: layout(name) for name in skin_table.LAYOUTS}
    for name, (w, h, _) in skin_table.IMAGES.items():
        out[f"image/{name}"] = png(w, h)
        for folder, scale in skin_table.SCALED_IMAGE_SETS:
            out[f"{folder}/{name}"] = png(skin_table.scaled(w, scale), skin_table.scaled(h, scale))
    for name, data in changes.items():
        if data is None:
            out.pop(name, None)
        else:
            out[name] = data
    return out


class CheckerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="skin-test-"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def archive(self, files, method=zipfile.ZIP_DEFLATED):
        path = self.tmp / "skin.zip"
        with zipfile.ZipFile(path, "w", method) as z:
            for name, data in files.items():
                z.writestr(name, data)
        return path

    def problems(self, files, **kw):
        return build_skin.check_archive(self.archive(files, **kw))

    def assertProblem(self, problems, fragment):
        self.assertTrue(any(fragment in p for p in problems), f"no problem with {fragment!r} in {problems}")

    def test_good_archive_has_no_problem(self):
        self.assertEqual(self.problems(entries()), [])

    def test_missing_image_is_reported_once_per_layout(self):
        problems = self.problems(entries(**{"image/Checkbox.png": None}))
        self.assertProblem(problems, "image/Checkbox.png: missing")
        self.assertEqual(sum("Checkbox.png' is not in the archive" in p for p in problems), 1)

    def test_wrong_image_size_is_reported(self):
        problems = self.problems(entries(**{"image/UninstallBK.png": png(800, 494)}))
        self.assertProblem(problems, "image/UninstallBK.png: 800 x 494, the table says 800 x 495")

    def test_scaled_set_of_wrong_size_is_reported(self):
        cases = [("image@1.5x/UnistallMin.png", png(53, 210), "53 x 210, the table says 52 x 210"),
                 ("image@2x/UninstallBK.png", png(800, 495), "800 x 495, the table says 1600 x 990")]
        for entry, data, message in cases:
            with self.subTest(entry=entry):
                self.assertProblem(self.problems(entries(**{entry: data})), f"{entry}: {message}")

    def test_image_missing_from_a_scaled_set_is_reported(self):
        for folder, _ in skin_table.SCALED_IMAGE_SETS:
            with self.subTest(folder=folder):
                entry = f"{folder}/Checkbox.png"
                self.assertProblem(self.problems(entries(**{entry: None})), f"{entry}: missing")

    def test_source_outside_image_is_reported(self):
        problems = self.problems(entries(**{"image/CloseUnistall01.png": png(170, 100)}))
        self.assertProblem(problems, "source 0,88,170,130 lies outside")

    def test_non_png_is_reported(self):
        problems = self.problems(entries(**{"image/Checkbox.png": b"GIF89a"}))
        self.assertProblem(problems, "image/Checkbox.png: not a PNG file")

    def test_stored_entries_are_reported(self):
        self.assertProblem(self.problems(entries(), method=zipfile.ZIP_STORED), "not deflated")

    def test_broken_zip_is_reported(self):
        path = self.tmp / "broken.zip"
        path.write_bytes(b"PK\3\4 not really")
        self.assertProblem(build_skin.check_archive(path), "not a readable zip archive")

    def test_missing_layout_is_reported(self):
        problems = self.problems(entries(**{"UninstallStep_03.xml": None}))
        self.assertProblem(problems, "UninstallStep_03.xml: missing")
        self.assertProblem(problems, "loads 'UninstallStep_03.xml', which is not in the archive")

    def test_malformed_xml_is_reported(self):
        problems = self.problems(entries(**{"UninstallStep_01.xml": b"<Window><Button></Window>"}))
        self.assertProblem(problems, "UninstallStep_01.xml: not well-formed UTF-8 XML")

    def test_renamed_control_is_reported(self):
        text = layout("UninstallStep_01.xml").replace(b'name="UninstallNextStep"', b'name="NextStep"')
        problems = self.problems(entries(**{"UninstallStep_01.xml": text}))
        self.assertProblem(problems, "named control 'UninstallNextStep' missing")

    def test_duplicate_name_is_reported(self):
        text = layout("UninstallStep_04.xml").replace(b'name="Game03Control"', b'name="Game02Control"')
        problems = self.problems(entries(**{"UninstallStep_04.xml": text}))
        self.assertProblem(problems, "control name 'Game02Control' appears twice")

    def test_game04_with_address_is_reported(self):
        text = layout("UninstallStep_04.xml").replace(b'userdata=""', b'userdata="https://www.example.com/"')
        self.assertProblem(self.problems(entries(**{"UninstallStep_04.xml": text})), "Game04: userdata")

    def test_bare_image_path_is_understood(self):
        text = layout("UninstallStep_03.xml").replace(b"file='image\\UninstallBanner01.png'",
                                                      b"image\\UninstallBanner01.png")
        self.assertEqual(self.problems(entries(**{"UninstallStep_03.xml": text})), [])


def tools_present():
    try:
        render_art.find_convert()
        render_art.check_fonts()
        return True
    except render_art.ToolMissing:
        return False


@unittest.skipUnless(tools_present(), "ImageMagick or a font is missing")
class BuildTest(unittest.TestCase):
    def test_build_is_checked_and_repeatable(self):
        with tempfile.TemporaryDirectory(prefix="skin-build-test-") as tmp:
            tmp = pathlib.Path(tmp)
            script = str(HERE / "build_skin.py")
            subprocess.run([sys.executable, script, "--out", str(tmp / "a.zip"), "--work", str(tmp / "w")], check=True)
            subprocess.run([sys.executable, script, "--out", str(tmp / "b.zip")], check=True)
            self.assertEqual((tmp / "a.zip").read_bytes(), (tmp / "b.zip").read_bytes())
            check = subprocess.run([sys.executable, script, "--check", str(tmp / "a.zip")])
            self.assertEqual(check.returncode, 0)
            with zipfile.ZipFile(tmp / "a.zip") as z:
                self.assertIn("image/UninstallBK.png", z.namelist())
                self.assertIn("UninstallFrame.xml", z.namelist())
                sizes = {n: build_skin.png_size(z.read(n)) for n in z.namelist() if n.endswith(".png")}
            # Each set drawn at its own size, state strips included.
            self.assertEqual(sizes["image@1.5x/UninstallBK.png"], (1200, 742))
            self.assertEqual(sizes["image@2x/UninstallBK.png"], (1600, 990))
            self.assertEqual(sizes["image@1.5x/UnistallMin.png"], (52, 210))
            self.assertEqual(sizes["image@2x/Checkbox.png"], (28, 84))

    def test_missing_convert_fails_loudly(self):
        with tempfile.TemporaryDirectory(prefix="skin-build-test-") as tmp:
            env = {"PATH": "/nonexistent", "SKIN_CONVERT": "/nonexistent/convert"}
            run = subprocess.run([sys.executable, str(HERE / "build_skin.py"), "--out", f"{tmp}/x.zip"],
                                 env=env, stderr=subprocess.PIPE)
            self.assertEqual(run.returncode, 2)
            self.assertIn(b"SKIN_CONVERT", run.stderr)
            self.assertFalse(pathlib.Path(f"{tmp}/x.zip").exists())


if __name__ == "__main__":
    unittest.main()
