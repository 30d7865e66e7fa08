#!/usr/bin/env python3
"""Builds and checks the skin archive that is embedded as resource ZIPRES 101.

  build_skin.py --out skin.zip [--work DIR]   render the artwork, write the zip, check it
  build_skin.py --out skin.zip --from-dir DIR [--work DIR]
                                              the same from a skin folder (a publisher's)
  build_skin.py --check skin.zip              check a built archive (no tools needed)
  build_skin.py --check-dir DIR               check a skin folder (no tools needed)

A skin folder holds what the archive holds, in the same places: the layouts
in "layouts/" (they go to the archive's top level), the images in "image/",
"image@1.5x/" and "image@2x/".

The archive holds the uninstall layouts at its top level and the
PNG images under "image/", deflated, unencrypted, with "/" in the names; the
same images drawn for 150 % and 200 % displays lie under "image@1.5x/" and
"image@2x/", where the kit looks for them by the layouts' own paths.
Rendering the artwork takes about a second on a few cores; with --work the
images are kept there and rendered again only when the artwork script, the
image table, ImageMagick or a font changed. The zip itself is written with
fixed time stamps and in a fixed order, so equal inputs give an equal file.
Every PNG is recompressed losslessly with optipng on its way into the
archive (kept in the work folder by content, so only new images cost time);
a skin folder itself is never changed.

Exit codes: 0 done, 1 the archive or folder is wrong or could not be made, 2 a
tool or font is missing.
"""
import argparse
import concurrent.futures
import hashlib
import io
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # imported from the build: keep the source tree clean
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "art"))
import skin_table  # noqa: E402

ZIP_TIME = (2020, 1, 1, 0, 0, 0)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


# ---------------------------------------------------------------------------
# Building

OPTIPNG = "optipng"
OPTIPNG_ARGS = ("-quiet", "-o2", "-strip", "all")


class ToolMissing(RuntimeError):
    pass


def art_key(convert):
    """What the rendered images depend on, as one hash."""
    h = hashlib.sha256()
    for path in sorted((HERE / "art").glob("*.py")) + [HERE / "skin_table.py"]:
        h.update(path.name.encode() + b"\0" + path.read_bytes())
    version = subprocess.run([convert, "-version"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    h.update(version)
    import render_art
    for font in sorted(render_art.FONT_PACKAGES):
        st = os.stat(font)
        h.update(f"{font}:{st.st_size}:{int(st.st_mtime)}".encode())
    return h.hexdigest()


def image_sets():
    """(archive folder, scale) of every image set, 100 % first."""
    return ((skin_table.IMAGE_DIR, 1.0),) + tuple(skin_table.SCALED_IMAGE_SETS)


def rendered_images(work):
    """{archive folder: folder with every image of the table drawn for that set},
    rendered now or taken from the cache."""
    import render_art
    convert = render_art.find_convert()
    render_art.check_fonts()
    key = art_key(convert)
    folders = {}
    for folder, scale in image_sets():
        images = work / f"images-{folder}"
        stamp = images / ".stamp"
        folders[folder] = images
        if stamp.is_file() and stamp.read_text() == key and all((images / n).is_file() for n in skin_table.IMAGES):
            continue
        if images.exists():
            shutil.rmtree(images)
        render_art.render(images, scale=scale)
        stamp.write_text(key)
    return folders


def artwork_entries(folders):
    """(name in archive, source file) in archive order: layouts, then each image set."""
    layouts = HERE / "layouts"
    names = list(skin_table.LAYOUTS)
    missing = [n for n in names if not (layouts / n).is_file()]
    if missing:
        raise RuntimeError(f"layout missing from {layouts}: {', '.join(missing)}")
    extra = sorted(p.name for p in layouts.glob("*.xml") if p.name not in names)
    entries = [(n, layouts / n) for n in names + extra]
    for folder, _ in image_sets():
        entries += [(f"{folder}/{n}", folders[folder] / n) for n in sorted(skin_table.IMAGES)]
    return entries


def folder_entries(skin_dir):
    """(name in archive, source file) of a skin folder in archive order: the
    table's layouts, other layouts, then each image set's PNGs by name."""
    skin_dir = pathlib.Path(skin_dir)
    layouts = sorted(p for p in (skin_dir / "layouts").glob("*.xml") if p.is_file())
    order = {n: i for i, n in enumerate(skin_table.LAYOUTS)}
    layouts.sort(key=lambda p: (order.get(p.name, len(order)), p.name))
    entries = [(p.name, p) for p in layouts]
    for folder, _ in image_sets():
        entries += [(f"{folder}/{p.name}", p) for p in sorted((skin_dir / folder).glob("*.png")) if p.is_file()]
    return entries


def optipng_version():
    try:
        run = subprocess.run([OPTIPNG, "-v"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    except (OSError, subprocess.CalledProcessError):
        raise ToolMissing("optipng is not installed (Debian package optipng)")
    return run.stdout.splitlines()[0] if run.stdout else b"optipng"


def compressed_pngs(sources, cache):
    """{source file: file with the same image, recompressed losslessly}, for
    every PNG among sources. Results are kept in `cache` by content."""
    version = optipng_version()
    cache.mkdir(parents=True, exist_ok=True)
    wanted = {}
    for source in sources:
        key = hashlib.sha256(version + b"\0" + " ".join(OPTIPNG_ARGS).encode() + b"\0" + source.read_bytes())
        wanted[source] = cache / f"{key.hexdigest()}.png"

    def compress(source, target):
        fd, tmp = tempfile.mkstemp(prefix=target.stem + ".", suffix=".png", dir=cache)
        os.close(fd)
        try:
            shutil.copyfile(source, tmp)
            subprocess.run([OPTIPNG, *OPTIPNG_ARGS, tmp], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
            os.replace(tmp, target)
        except subprocess.CalledProcessError as e:
            raise RuntimeError(f"optipng failed on {source}: {e.stderr.decode(errors='replace').strip()}")
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)

    todo = {s: t for s, t in wanted.items() if not t.is_file()}
    with concurrent.futures.ThreadPoolExecutor(min(6, os.cpu_count() or 2)) as pool:
        for f in [pool.submit(compress, s, t) for s, t in todo.items()]:
            f.result()
    return wanted


def write_zip(out, entries, cache):
    pngs = compressed_pngs([source for name, source in entries if name.lower().endswith(".png")], cache)
    out.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix=out.name + ".", dir=out.parent)
    os.close(fd)
    try:
        with zipfile.ZipFile(tmp, "w") as archive:
            for name, source in entries:
                info = zipfile.ZipInfo(name, ZIP_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                info.create_system = 0
                data = pngs.get(source, source).read_bytes()
                archive.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
        problems = check_archive(tmp)
        if problems:
            raise RuntimeError("built archive fails its check:\n  " + "\n  ".join(problems))
        os.chmod(tmp, 0o644)
        os.replace(tmp, out)
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)


def build(out, work_dir, skin_dir=None):
    """Writes the archive: from a skin folder when one is given (after its
    check), else from the artwork."""
    if skin_dir is not None:
        problems = check_folder(skin_dir)
        if problems:
            raise RuntimeError(f"skin folder {skin_dir} fails its check:\n  " + "\n  ".join(problems))
    with tempfile.TemporaryDirectory(prefix="skin-build-") as tmp:
        work = pathlib.Path(work_dir or tmp)
        work.mkdir(parents=True, exist_ok=True)
        entries = folder_entries(skin_dir) if skin_dir is not None else artwork_entries(rendered_images(work))
        write_zip(out, entries, work / "optimized")


# ---------------------------------------------------------------------------
# Checking (standard library only)

def png_size(data):
    """(width, height) from a PNG's IHDR, or None when the data is no PNG."""
    if len(data) < 24 or data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


IMAGE_PAIR = re.compile(r"(\w+)\s*=\s*'([^']*)'")
ATTRIBUTE_PAIR = re.compile(r'(\w+)\s*=\s*"([^"]*)"')


def parse_image(text):
    """An image attribute as a dict: key='value' pairs, or a bare file path."""
    pairs = dict(IMAGE_PAIR.findall(text))
    if not pairs and text.strip():
        pairs = {"file": text.strip()}
    return pairs


def image_uses(root):
    """(element, attribute, description) for every image the layout names."""
    for el in root.iter():
        for attr, value in el.attrib.items():
            if attr in skin_table.IMAGE_ATTRIBUTES:
                yield el, attr, value
        if el.tag == "Default":
            for attr, value in ATTRIBUTE_PAIR.findall(el.get("value", "")):
                if attr in skin_table.IMAGE_ATTRIBUTES:
                    yield el, attr, value


def check_image_use(where, desc, sizes, problems, absent):
    pairs = parse_image(desc)
    file = pairs.get("file", "")
    name = file.replace("\\", "/")
    if name not in sizes:
        absent.setdefault(file, []).append(where)
        return
    w, h = sizes[name]
    for key in ("source", "dest", "corner"):
        if key not in pairs:
            continue
        try:
            l, t, r, b = (int(v) for v in pairs[key].split(","))
        except ValueError:
            problems.append(f"{where}: {key}={pairs[key]!r} is not four integers")
            continue
        if key == "source" and not (0 <= l < r <= w and 0 <= t < b <= h):
            problems.append(f"{where}: source {l},{t},{r},{b} lies outside {file} ({w} x {h})")


def check_content(names, read, label, container):
    """What is wrong with a skin's layouts and images, as texts, each
    starting with the file it is about. `names` are archive names, read(name)
    their bytes, label(name) how a message names that file, `container` how
    it names the whole ("archive", "skin folder")."""
    problems = []

    # Images: PNG, sizes of the table.
    sizes = {}
    for name in sorted(names):
        if name.lower().endswith(".png"):
            size = png_size(read(name))
            if size is None:
                problems.append(f"{label(name)}: not a PNG file")
            else:
                sizes[name] = size
    for folder, scale in image_sets():
        for name, (w, h, slots) in skin_table.IMAGES.items():
            entry = f"{folder}/{name}"
            sw, sh = skin_table.scaled(w, scale), skin_table.scaled(h, scale)
            if entry not in names:
                problems.append(f"{label(entry)}: missing")
            elif entry in sizes and sizes[entry] != (sw, sh):
                problems.append(f"{label(entry)}: {sizes[entry][0]} x {sizes[entry][1]}, the table says {sw} x {sh}")
            for top, height in slots or ():
                if skin_table.scaled(top + height, scale) > sh:
                    problems.append(f"{label(entry)}: state slot at y {top} runs past the image")

    # Layouts: UTF-8 XML, Window roots, images and child layouts present.
    roots = {}
    problems += [f"{label(name)}: missing" for name in skin_table.LAYOUTS if name not in names]
    for name in skin_table.LAYOUTS:
        if name not in names:
            continue
        data = read(name)
        try:
            data.decode("utf-8")
            root = ElementTree.parse(io.BytesIO(data)).getroot()
        except (UnicodeDecodeError, ElementTree.ParseError) as e:
            problems.append(f"{label(name)}: not well-formed UTF-8 XML ({e})")
            continue
        if root.tag != "Window":
            problems.append(f"{label(name)}: root element is {root.tag}, not Window")
        roots[name] = root
        absent = {}
        for el, attr, desc in image_uses(root):
            check_image_use(f"{label(name)} <{el.tag} {el.get('name') or ''}> {attr}", desc, sizes, problems, absent)
        for file, uses in absent.items():
            more = f" and {len(uses) - 1} more" if len(uses) > 1 else ""
            problems.append(f"{uses[0]}{more}: image {file!r} is not in the {container}")
        for el in root.iter("ChildLayout"):
            if el.get("xmlfile") not in names:
                problems.append(f"{label(name)}: ChildLayout {el.get('name')} loads {el.get('xmlfile')!r}, "
                                f"which is not in the {container}")

    # Named controls of the skin, unique over the tree.
    seen = {}
    for name, root in roots.items():
        for el in root.iter():
            n = el.get("name")
            if n is None or el.tag in ("Font", "Default"):
                continue
            if n in seen:
                problems.append(f"{label(name)}: control name {n!r} appears twice ({seen[n][0]} and {name})")
            seen[n] = (name, el)
    for n, tag, layout in skin_table.NAMED_CONTROLS:
        if layout not in roots:
            continue
        if n not in seen:
            problems.append(f"{label(layout)}: named control {n!r} missing")
        elif seen[n][0] != layout or seen[n][1].tag != tag:
            problems.append(f"{label(seen[n][0])}: {n!r} found as {seen[n][1].tag} in {seen[n][0]}, "
                            f"expected {tag} in {layout}")
    for k in range(1, 5):
        found = seen.get(f"Game0{k}")
        if found is not None and bool(found[1].get("userdata")) != (k != 4):
            problems.append(f"{label(found[0])}: Game0{k}: userdata {found[1].get('userdata')!r} "
                            "(Game01..03 carry an address, Game04 none)")
    return problems


def check_archive(path):
    """All that is wrong with the archive at path, as texts; empty when it is right."""
    problems = []
    try:
        archive = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile) as e:
        return [f"not a readable zip archive: {e}"]
    with archive:
        infos = {i.filename: i for i in archive.infolist()}
        for info in infos.values():
            if info.compress_type != zipfile.ZIP_DEFLATED:
                problems.append(f"{info.filename}: not deflated (method {info.compress_type})")
            if info.flag_bits & 0x1:
                problems.append(f"{info.filename}: encrypted")
            if "\\" in info.filename:
                problems.append(f"{info.filename}: '\\' in an archive name")
        bad = archive.testzip()
        if bad:
            problems.append(f"{bad}: CRC mismatch")
            return problems
        return problems + check_content(set(infos), archive.read, lambda name: name, "archive")


def check_folder(skin_dir):
    """All that is wrong with a skin folder, as texts naming its files; empty
    when the archive built from it would be right."""
    skin_dir = pathlib.Path(skin_dir)
    if not skin_dir.is_dir():
        return [f"{skin_dir}: not a folder"]
    problems = []
    for folder in ["layouts"] + [f for f, _ in image_sets()]:
        if not (skin_dir / folder).is_dir():
            problems.append(f"{skin_dir / folder}: missing (a skin folder holds layouts/, "
                            + ", ".join(f"{f}/" for f, _ in image_sets()) + ")")
    if problems:
        return problems
    files = dict(folder_entries(skin_dir))

    def label(name):
        return str(files.get(name) or (skin_dir / ("layouts/" + name if "/" not in name else name)))

    def read(name):
        return files[name].read_bytes()

    return check_content(set(files), read, label, "skin folder")


def report(target, problems, what):
    """Prints the problems, the first bad file first; the exit code."""
    for p in problems:
        print(f"skin check: {p}", file=sys.stderr)
    if problems:
        print(f"skin check: {target}: {len(problems)} problem(s), the first: {problems[0]}", file=sys.stderr)
        return 1
    print(f"skin check: {target}: {len(skin_table.LAYOUTS)} layouts and "
          f"{len(skin_table.IMAGES)} images in {len(image_sets())} sets as the skin table gives them ({what})")
    return 0


# ---------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description="Build or check the uninstaller's skin archive.")
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--out", help="zip archive to write")
    mode.add_argument("--check", metavar="ZIP", help="check a built archive and exit")
    mode.add_argument("--check-dir", metavar="DIR", help="check a skin folder and exit")
    parser.add_argument("--from-dir", metavar="DIR", help="build from this skin folder instead of the artwork")
    parser.add_argument("--work", help="folder to keep rendered and compressed images in between builds")
    args = parser.parse_args()

    if args.check:
        return report(args.check, check_archive(args.check), "archive")
    if args.check_dir:
        return report(args.check_dir, check_folder(args.check_dir), "folder")

    import render_art
    try:
        build(pathlib.Path(args.out), args.work, args.from_dir)
    except (render_art.ToolMissing, ToolMissing) as e:
        print(f"build_skin: {e}", file=sys.stderr)
        return 2
    except (RuntimeError, OSError, subprocess.SubprocessError) as e:
        print(f"build_skin: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
