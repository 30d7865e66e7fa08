#!/usr/bin/env python3
"""Tests of the skin checkers (build_skin.py --check, --check-dir) and of the build.

The checker cases run on archives and skin folders made here from the
committed layouts and stand-in PNG files of the table's sizes, so they need
no ImageMagick. The build cases run only where ImageMagick, optipng and the
fonts are installed.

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


def write_folder(root, files):
    """A skin folder holding `files` (archive names): layouts in layouts/."""
    for name, data in files.items():
        path = root / (name if "/" in name else f"layouts/{name}")
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return root


class FolderCheckerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="skin-folder-test-"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def folder(self, **changes):
        return write_folder(self.tmp / "skin", entries(**changes))

    def test_good_folder_has_no_problem(self):
        self.assertEqual(build_skin.check_folder(self.folder()), [])

    def test_each_bad_file_is_named_by_its_path(self):
        skin = self.tmp / "skin"
        text = layout("UninstallStep_01.xml").replace(b'name="UninstallNextStep"', b'name="NextStep"')
        cases = [
            ({"image@1.5x/Checkbox.png": png(14, 42)}, f"{skin}/image@1.5x/Checkbox.png: 14 x 42, the table says 21 x 63"),
            ({"image@2x/Game01.png": None}, f"{skin}/image@2x/Game01.png: missing"),
            ({"image/Checkbox.png": b"GIF89a"}, f"{skin}/image/Checkbox.png: not a PNG file"),
            ({"UninstallStep_01.xml": text}, f"{skin}/layouts/UninstallStep_01.xml: named control 'UninstallNextStep' missing"),
            ({"UninstallStep_02.xml": None}, f"{skin}/layouts/UninstallStep_02.xml: missing"),
        ]
        for changes, message in cases:
            with self.subTest(message=message):
                shutil.rmtree(skin, ignore_errors=True)
                problems = build_skin.check_folder(self.folder(**changes))
                self.assertEqual(problems[:1], [message])

    def test_missing_image_set_folder_is_reported(self):
        skin = self.folder()
        shutil.rmtree(skin / "image@1.5x")
        problems = build_skin.check_folder(skin)
        self.assertEqual(len(problems), 1)
        self.assertTrue(problems[0].startswith(f"{skin}/image@1.5x: missing"), problems)

    def test_a_file_is_no_skin_folder(self):
        (self.tmp / "skin.zip").write_bytes(b"PK")
        self.assertEqual(build_skin.check_folder(self.tmp / "skin.zip"), [f"{self.tmp / 'skin.zip'}: not a folder"])

    def test_command_fails_naming_the_first_bad_file(self):
        skin = self.folder(**{"image@1.5x/UninstallBK.png": png(800, 495)})
        run = subprocess.run([sys.executable, str(HERE / "build_skin.py"), "--check-dir", str(skin)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(run.returncode, 1)
        first = run.stderr.decode().splitlines()[0]
        self.assertEqual(first, f"skin check: {skin}/image@1.5x/UninstallBK.png: 800 x 495, the table says 1200 x 742")

    def test_command_accepts_a_good_folder(self):
        run = subprocess.run([sys.executable, str(HERE / "build_skin.py"), "--check-dir", str(self.folder())],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_build_from_a_bad_folder_writes_nothing(self):
        skin = self.folder(**{"image@2x/Checkbox.png": png(14, 42)})
        out = self.tmp / "out" / "skin.zip"
        run = subprocess.run([sys.executable, str(HERE / "build_skin.py"), "--out", str(out), "--from-dir", str(skin)],
                             stderr=subprocess.PIPE)
        self.assertEqual(run.returncode, 1)
        self.assertIn(f"{skin}/image@2x/Checkbox.png: 14 x 42".encode(), run.stderr)
        self.assertFalse(out.exists())


def tools_present():
    try:
        render_art.find_convert()
        render_art.check_fonts()
        build_skin.optipng_version()
        return True
    except (render_art.ToolMissing, build_skin.ToolMissing):
        return False


def pixels(path):
    """The image's pixels as 8-bit RGBA bytes (ImageMagick)."""
    return subprocess.run([render_art.find_convert(), str(path), "-depth", "8", "rgba:-"],
                          stdout=subprocess.PIPE, check=True).stdout


@unittest.skipUnless(tools_present(), "ImageMagick, optipng or a font is missing")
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

    def test_folder_build_keeps_every_pixel_and_leaves_the_folder_as_it_was(self):
        with tempfile.TemporaryDirectory(prefix="skin-build-test-") as tmp:
            tmp = pathlib.Path(tmp)
            files = entries()
            # One real picture with colour and alpha, so the recompression has work to do.
            drawn = tmp / "drawn.png"
            subprocess.run([render_art.find_convert(), "-size", "170x174", "gradient:#3060c0-#f0c040",
                            "(", "-size", "170x174", "radial-gradient:white-none", ")", "-compose", "CopyOpacity",
                            "-composite", "-define", "png:compression-level=1", str(drawn)], check=True)
            files["image/CloseUnistall01.png"] = drawn.read_bytes()
            skin = write_folder(tmp / "skin", files)
            before = {p: p.read_bytes() for p in skin.rglob("*") if p.is_file()}
            out = tmp / "skin.zip"
            subprocess.run([sys.executable, str(HERE / "build_skin.py"), "--out", str(out), "--from-dir", str(skin),
                            "--work", str(tmp / "w")], check=True)
            self.assertEqual({p: p.read_bytes() for p in skin.rglob("*") if p.is_file()}, before)
            with zipfile.ZipFile(out) as z:
                self.assertEqual(sorted(z.namelist()), sorted(files))
                packed = tmp / "packed.png"
                packed.write_bytes(z.read("image/CloseUnistall01.png"))
            self.assertLess(packed.stat().st_size, drawn.stat().st_size)
            self.assertEqual(pixels(packed), pixels(drawn))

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
