#!/usr/bin/env python3
"""Builds the release of uninst.exe that a publisher ships: optimised, its
debug information split off into uninst.debug (linked from the program, for
reading crash dumps with winedbg or gdb), carrying the publisher's servers,
skin and version, stripped, and signed last with Authenticode.

  release.py [--out DIR] [--build-dir DIR] [--server-list FILE] [--skin DIR]
             [--product-name TEXT] [--company TEXT] [--version A.B.C.D]
             [--cert FILE --key FILE [--key-password-file FILE]]
             [--timestamp-url URL]

Every option is checked before anything is built or written; a bad one ends
the command with exit code 2 and a message that names it. Nothing is put
into the output folder unless the whole release succeeded.
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import urllib.parse

HERE = pathlib.Path(__file__).resolve().parent.parent
TRIPLET = "i686-w64-mingw32"
BUILD_TYPES = ("Release", "MinSizeRel")
# The sections of Serverlist.ini the uninstaller submits to (its events),
# and the longest values the statistics service reads whole.
REQUIRED_SECTIONS = ("SubmitEventInst",)
MAX_URL_CHARS = 259
MAX_KEYWORD_CHARS = 255
MAX_TEXT_CHARS = 200


class OptionError(Exception):
    def __init__(self, option, message):
        super().__init__(f"{option}: {message}")
        self.option = option


class StepError(Exception):
    pass


# ---------------------------------------------------------------------------
# Checks of the options (they read, never write)

def read_ini_sections(text):
    """{lower-case section: (section, {lower-case key: (key, value)})} as the
    Windows profile reader sees the file: names without regard to case, the
    first of equal names wins, lines without "=" are ignored."""
    sections = {}
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("[") and "]" in line:
            name = line[1:line.index("]")].strip()
            current = sections.setdefault(name.lower(), (name, {}))[1]
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.setdefault(key.strip().lower(), (key.strip(), value.strip()))
    return sections


def check_url(option, where, value):
    if len(value) > MAX_URL_CHARS:
        raise OptionError(option, f"{where}: longer than {MAX_URL_CHARS} characters (the rest would be cut off)")
    parts = urllib.parse.urlsplit(value)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        raise OptionError(option, f"{where}: not an http:// or https:// address with a host: {value!r}")
    try:
        parts.port
    except ValueError:
        raise OptionError(option, f"{where}: the port is not a number from 1 to 65535: {value!r}") from None


def check_server_list(path):
    option = "--server-list"
    file = pathlib.Path(path)
    if not file.is_file():
        raise OptionError(option, f"no such file: {path}")
    data = file.read_bytes()
    if data.startswith(b"\xff\xfe"):  # UTF-16 with its mark, which the profile reader takes too
        text = data[2:].decode("utf-16-le", errors="replace")
    elif b"\0" in data:
        raise OptionError(option, f"{path} is not a text file (an INI file in ANSI, UTF-8 or UTF-16 is expected)")
    else:
        text = data.decode("utf-8", errors="replace")
    sections = read_ini_sections(text)
    for name in REQUIRED_SECTIONS:
        if name.lower() not in sections:
            raise OptionError(option, f"{path} has no section [{name}] (the uninstaller's events go there)")
        if not sections[name.lower()][1].get("submiturl", ("", ""))[1]:
            raise OptionError(option, f"{path}: section [{name}] has no SubmitUrl")
    for name, keys in sections.values():
        for lower, (key, value) in keys.items():
            if re.fullmatch(r"submiturl[0-9]*", lower):
                check_url(option, f"[{name}] {key}", value)
            elif lower in ("inputdatakeyword", "submitdatakeyword") and len(value) > MAX_KEYWORD_CHARS:
                raise OptionError(option, f"[{name}] {key}: longer than {MAX_KEYWORD_CHARS} characters")


def check_skin(path):
    option = "--skin"
    if not pathlib.Path(path).is_dir():
        raise OptionError(option, f"no such folder: {path}")
    result = subprocess.run([sys.executable, str(HERE / "skin" / "build_skin.py"), "--check-dir", path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise OptionError(option, (result.stdout.strip() or f"the skin check failed ({result.returncode})"))


def check_version(text):
    match = re.fullmatch(r"([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+)", text)
    if not match:
        raise OptionError("--version", f"four numbers such as 1.2.3.4 are expected, not {text!r}")
    for number in match.groups():
        if int(number) > 65535:
            raise OptionError("--version", f"each number is at most 65535, not {number}")


def check_text(option, text):
    if not text.strip():
        raise OptionError(option, "empty")
    if len(text) > MAX_TEXT_CHARS:
        raise OptionError(option, f"longer than {MAX_TEXT_CHARS} characters")
    if any(ord(c) < 0x20 or ord(c) == 0x7F for c in text):
        raise OptionError(option, "contains a control character")


def openssl(*arguments):
    return subprocess.run(["openssl", *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def certificate_form(path):
    """"PEM" or "DER", whichever openssl reads the certificate as; None."""
    for form in ("PEM", "DER"):
        if openssl("x509", "-in", path, "-inform", form, "-noout").returncode == 0:
            return form
    return None


def check_certificate(cert, key, password_file):
    for option, path in (("--cert", cert), ("--key", key), ("--key-password-file", password_file)):
        if path is not None and not pathlib.Path(path).is_file():
            raise OptionError(option, f"no such file: {path}")
    if shutil.which("openssl") is None or shutil.which("osslsigncode") is None:
        raise OptionError("--cert", "signing needs openssl and osslsigncode (bash scripts/setup-apt.sh installs them)")
    form = certificate_form(cert)
    if form is None:
        raise OptionError("--cert", f"{cert} is not an X.509 certificate (PEM or DER)")
    if openssl("x509", "-in", cert, "-inform", form, "-noout", "-checkend", "0").returncode != 0:
        raise OptionError("--cert", f"{cert} has expired")
    usage = openssl("x509", "-in", cert, "-inform", form, "-noout", "-ext", "extendedKeyUsage")
    usage_text = usage.stdout.decode(errors="replace")
    if "Extended Key Usage" in usage_text and "Code Signing" not in usage_text:
        raise OptionError("--cert", f"{cert} is not for code signing (its extended key usage lacks Code Signing)")
    password = ["-passin", f"file:{password_file}"] if password_file else ["-passin", "pass:"]
    key_public = openssl("pkey", "-in", key, "-pubout", *password)
    if key_public.returncode != 0:
        hint = "or the password is wrong" if password_file else "or it needs --key-password-file"
        raise OptionError("--key", f"{key} is not a private key that openssl can read ({hint})")
    cert_public = openssl("x509", "-in", cert, "-inform", form, "-noout", "-pubkey")
    if cert_public.returncode != 0 or cert_public.stdout.strip() != key_public.stdout.strip():
        raise OptionError("--key", f"{key} does not match the certificate {cert}")


def check_options(args):
    if args.build_type not in BUILD_TYPES:
        raise OptionError("--build-type", f"one of {', '.join(BUILD_TYPES)}, not {args.build_type!r}")
    if args.server_list is not None:
        check_server_list(args.server_list)
    if args.skin is not None:
        check_skin(args.skin)
    if args.product_name is not None:
        check_text("--product-name", args.product_name)
    if args.company is not None:
        check_text("--company", args.company)
    if args.version is not None:
        check_version(args.version)
    if (args.cert is None) != (args.key is None):
        raise OptionError("--cert" if args.cert is None else "--key", "missing: --cert and --key go together")
    if args.key_password_file is not None and args.key is None:
        raise OptionError("--key-password-file", "only with --cert and --key")
    if args.timestamp_url is not None:
        if args.cert is None:
            raise OptionError("--timestamp-url", "only with --cert and --key")
        check_url("--timestamp-url", "the time stamp server", args.timestamp_url)
    if args.cert is not None:
        check_certificate(args.cert, args.key, args.key_password_file)
    for option, path in (("--out", args.out), ("--build-dir", args.build_dir)):
        if pathlib.Path(path).exists() and not pathlib.Path(path).is_dir():
            raise OptionError(option, f"{path} is a file, not a folder")


# ---------------------------------------------------------------------------
# The build

def run(step, command, **kwargs):
    if subprocess.run(command, **kwargs).returncode != 0:
        raise StepError(f"{step} failed: {' '.join(str(c) for c in command)}")


def absolute(path):
    return str(pathlib.Path(path).resolve()) if path else ""


def configure_and_build(args):
    # Every setting is given each time, so that a build folder used before
    # keeps nothing of an earlier release's options.
    settings = {
        "CMAKE_TOOLCHAIN_FILE": str(HERE / "cmake" / "toolchain-i686-mingw.cmake"),
        "CMAKE_BUILD_TYPE": args.build_type,
        # Debug information beside the optimisation; it is split off below.
        "CMAKE_C_FLAGS": "-g",
        "CMAKE_CXX_FLAGS": "-g",
        "UNINST_BUILD_TESTS": "OFF",
        "UNINST_BUILD_BENCHES": "OFF",
        "UNINST_BUILD_TOOLS": "OFF",
        "UNINST_SERVERLIST_FILE": absolute(args.server_list),
        "UNINST_SKIN_DIR": absolute(args.skin),
        "UNINST_PRODUCT_NAME": args.product_name or "uninst",
        "UNINST_COMPANY_NAME": args.company or "",
    }
    # Without a version the project's own applies again.
    unset = []
    if args.version:
        settings["UNINST_PRODUCT_VERSION"] = args.version
    else:
        unset.append("-UUNINST_PRODUCT_VERSION")
    command = ["cmake", *unset, "-S", str(HERE), "-B", args.build_dir, "-G", "Ninja"]
    command += [f"-D{name}={value}" for name, value in settings.items()]
    run("configuring the release", command, stdout=subprocess.DEVNULL)
    run("building the release", ["cmake", "--build", args.build_dir, "--target", "uninst", "-j", str(args.jobs)])
    return pathlib.Path(args.build_dir) / "app" / "uninst.exe"


def binutil(name):
    tool = shutil.which(f"{TRIPLET}-{name}")
    if tool is None:
        raise StepError(f"{TRIPLET}-{name} is missing (bash scripts/setup-apt.sh installs it)")
    return tool


def strip_with_debug_file(built, stage):
    """stage/uninst.exe without debug information, linked to stage/uninst.debug."""
    debug = stage / "uninst.debug"
    program = stage / "uninst.exe"
    run("splitting off the debug information", [binutil("objcopy"), "--only-keep-debug", str(built), str(debug)])
    run("stripping", [binutil("strip"), "--strip-all", "-o", str(program), str(built)])
    # The link names the file and its checksum; debuggers look for it beside
    # the program or in their debug folder.
    run("linking the debug file", [binutil("objcopy"), f"--add-gnu-debuglink={debug.name}", program.name], cwd=stage)
    return program, debug


def sign(args, program):
    signed = program.with_name("uninst.signed.exe")
    command = ["osslsigncode", "sign", "-certs", args.cert, "-key", args.key, "-h", "sha256",
               "-n", args.product_name or "uninst"]
    if args.key_password_file:
        command += ["-readpass", args.key_password_file]
    if args.timestamp_url:
        command += ["-ts", args.timestamp_url]
    command += ["-in", str(program), "-out", str(signed)]
    run("signing", command, stdout=subprocess.DEVNULL)
    signed.replace(program)


def publish(stage, out, names):
    out.mkdir(parents=True, exist_ok=True)
    for name in names:
        partial = out / (name + ".partial")
        shutil.copyfile(stage / name, partial)
        partial.replace(out / name)


def size_text(path):
    return f"{path.stat().st_size:,} bytes ({path.stat().st_size / 1048576:.1f} MB)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0], prog="release.sh")
    parser.add_argument("--out", default=str(HERE / "build-release" / "out"),
                        help="where uninst.exe and uninst.debug go (default: build-release/out)")
    parser.add_argument("--build-dir", default=str(HERE / "build-release"),
                        help="the release's own build folder (default: build-release)")
    parser.add_argument("--build-type", default="Release", help="Release (default) or MinSizeRel")
    parser.add_argument("--server-list", help="the publisher's Serverlist.ini (default: the built-in one)")
    parser.add_argument("--skin", help="a skin folder: layouts and image/, image@1.5x/, image@2x/")
    parser.add_argument("--product-name", help="ProductName of the version resource")
    parser.add_argument("--company", help="CompanyName of the version resource")
    parser.add_argument("--version", help="product and file version, A.B.C.D (the events' AppVersion)")
    parser.add_argument("--cert", help="code-signing certificate, PEM or DER (a chain may follow in PEM)")
    parser.add_argument("--key", help="its private key")
    parser.add_argument("--key-password-file", help="a file holding the key's password")
    parser.add_argument("--timestamp-url", help="an RFC 3161 time stamp server (default: no time stamp)")
    parser.add_argument("--jobs", type=int, default=6, help="parallel compile jobs (default 6)")
    parser.add_argument("--check-only", action="store_true", help="check the options and stop")
    args = parser.parse_args()
    try:
        check_options(args)
    except OptionError as error:
        print(f"release: {error}", file=sys.stderr)
        return 2
    if args.check_only:
        return 0
    try:
        built = configure_and_build(args)
        stage = pathlib.Path(args.build_dir) / "release-stage"
        shutil.rmtree(stage, ignore_errors=True)
        stage.mkdir(parents=True)
        program, debug = strip_with_debug_file(built, stage)
        if args.cert:
            sign(args, program)
        out = pathlib.Path(args.out)
        publish(stage, out, [program.name, debug.name])
    except StepError as error:
        print(f"release: {error}", file=sys.stderr)
        return 1
    print(f"release: {out / program.name}: {size_text(out / program.name)}, "
          + ("signed" if args.cert else "not signed"))
    print(f"release: {out / debug.name}: {size_text(out / debug.name)} (debug information of it)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
