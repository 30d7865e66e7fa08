#!/usr/bin/env python3
"""The release command end to end, on the build machine's side.

Makes a test certificate authority and a code-signing certificate issued by
it (openssl) and a Serverlist.ini pointing at a loopback port, and takes the
second sample skin (skin/samples/slate) as the publisher's skin folder.
Shows that each bad option ends the command before anything is written,
with a message naming the option; builds a signed release and checks it: the
signature verifies against the test authority and not against another one,
the program carries no debug information and links to its debug file, which
carries it. It then writes release.ini for the Wine side, which starts that
very file and uninstalls a game with it.

  release_test.py --source DIR --work DIR
"""
import argparse
import pathlib
import shutil
import socket
import subprocess
import sys
import unittest

TRIPLET = "i686-w64-mingw32"
VERSION = "2.5.0.7"
PRODUCT = "星际远征 \"Test\""
COMPANY = "Quorvane 游戏"

ARGS = None

SIGNING_EXTENSIONS = """
[signing]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
"""


def run(command, **kwargs):
    return subprocess.run([str(c) for c in command], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          **kwargs)


def must(command, **kwargs):
    result = run(command, **kwargs)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, command))} failed:\n{result.stdout}{result.stderr}")
    return result


def make_authority(folder, name):
    """folder/name.pem and .key: a self-signed certificate authority."""
    must(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3", "-subj", f"/CN={name}",
          "-keyout", folder / f"{name}.key", "-out", folder / f"{name}.pem", "-addext",
          "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    return folder / f"{name}.pem", folder / f"{name}.key"


def make_signing_certificate(folder, authority, authority_key):
    key = folder / "publisher.key"
    request = folder / "publisher.csr"
    cert = folder / "publisher.pem"
    extensions = folder / "signing.cnf"
    extensions.write_text(SIGNING_EXTENSIONS)
    must(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Test Publisher", "-keyout", key,
          "-out", request])
    must(["openssl", "x509", "-req", "-in", request, "-CA", authority, "-CAkey", authority_key, "-CAcreateserial",
          "-days", "3", "-out", cert, "-extfile", extensions, "-extensions", "signing"])
    return cert, key


def free_loopback_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_server_list(source, path, port):
    template = (source / "stats" / "Serverlist.ini.in").read_text()
    text = (template.replace("@UNINST_STATS_HOST@", "127.0.0.1").replace("@UNINST_STATS_IPV4@", "127.0.0.1")
            .replace("@UNINST_STATS_PORT@", str(port)))
    path.write_bytes(text.replace("\r\n", "\n").replace("\n", "\r\n").encode())


def png_size(path):
    data = path.read_bytes()
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def sections(objdump, program):
    return must([objdump, "-h", program]).stdout


class Fixture:
    """What every case shares, made once."""

    def __init__(self, source, work):
        self.source = source
        self.work = work
        shutil.rmtree(work / "inputs", ignore_errors=True)
        inputs = work / "inputs"
        inputs.mkdir(parents=True)
        self.authority, authority_key = make_authority(inputs, "test-authority")
        self.other_authority, _ = make_authority(inputs, "other-authority")
        self.cert, self.key = make_signing_certificate(inputs, self.authority, authority_key)
        self.other_key = inputs / "other.key"
        must(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", self.other_key])
        self.port = free_loopback_port()
        self.server_list = inputs / "Serverlist.ini"
        write_server_list(source, self.server_list, self.port)
        # A publisher's skin folder: the second sample skin.
        self.skin = source / "skin" / "samples" / "slate"

    def release(self, *options, out, build_dir):
        return run(["bash", self.source / "scripts" / "release.sh", "--out", out, "--build-dir", build_dir,
                    *options])


class BadOptionTest(unittest.TestCase):
    """A bad option: exit code 2, a message naming it, and nothing written."""

    def check_refused(self, option, *options):
        out = FIXTURE.work / "refused-out"
        build_dir = FIXTURE.work / "refused-build"
        for folder in (out, build_dir):
            shutil.rmtree(folder, ignore_errors=True)
        result = FIXTURE.release(*options, out=out, build_dir=build_dir)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn(f"release: {option}:", result.stderr)
        self.assertFalse(out.exists(), "the output folder was made")
        self.assertFalse(build_dir.exists(), "the build folder was made")
        return result.stderr

    def test_a_missing_server_list_is_named(self):
        missing = FIXTURE.work / "inputs" / "no-such-Serverlist.ini"
        error = self.check_refused("--server-list", "--server-list", missing)
        self.assertIn(str(missing), error)

    def test_a_server_list_without_the_events_section_is_named(self):
        partial = FIXTURE.work / "inputs" / "partial.ini"
        text = FIXTURE.server_list.read_text().replace("[SubmitEventInst]", "[SomethingElse]")
        partial.write_text(text)
        self.assertIn("SubmitEventInst", self.check_refused("--server-list", "--server-list", partial))

    def test_a_skin_image_of_the_wrong_size_at_150_percent_is_named(self):
        skin = FIXTURE.work / "inputs" / "wrong-skin"
        shutil.rmtree(skin, ignore_errors=True)
        shutil.copytree(FIXTURE.skin, skin)
        image = skin / "image@1.5x" / "UninstallBK.png"
        width, height = png_size(image)
        # The 100 % image under the 150 % name: a size the table does not give.
        shutil.copyfile(skin / "image" / "UninstallBK.png", image)
        self.assertNotEqual(png_size(image), (width, height))
        error = self.check_refused("--skin", "--skin", skin)
        self.assertIn("UninstallBK.png", error)
        self.assertIn("image@1.5x", error)

    def test_a_certificate_that_does_not_match_its_key_is_named(self):
        error = self.check_refused("--key", "--cert", FIXTURE.cert, "--key", FIXTURE.other_key)
        self.assertIn("does not match", error)

    def test_a_certificate_without_its_key_is_named(self):
        self.check_refused("--key", "--cert", FIXTURE.cert)

    def test_a_version_of_three_numbers_is_named(self):
        self.check_refused("--version", "--version", "2.5.0")


class SignedReleaseTest(unittest.TestCase):
    """The release a publisher would ship, built once for all its cases."""

    @classmethod
    def setUpClass(cls):
        cls.out = FIXTURE.work / "out"
        shutil.rmtree(cls.out, ignore_errors=True)
        cls.result = FIXTURE.release(
            "--server-list", FIXTURE.server_list, "--skin", FIXTURE.skin, "--product-name", PRODUCT,
            "--company", COMPANY, "--version", VERSION, "--cert", FIXTURE.cert, "--key", FIXTURE.key,
            out=cls.out, build_dir=FIXTURE.work / "build")
        cls.program = cls.out / "uninst.exe"
        cls.debug = cls.out / "uninst.debug"
        cls.objdump = shutil.which(f"{TRIPLET}-objdump")

    def setUp(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout + self.result.stderr)

    def test_it_says_where_both_files_are_and_how_big(self):
        for file in (self.program, self.debug):
            self.assertIn(f"{file}: {file.stat().st_size:,} bytes", self.result.stdout)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), ["uninst.debug", "uninst.exe"])

    def test_the_signature_verifies_against_the_test_authority_only(self):
        good = run(["osslsigncode", "verify", "-CAfile", FIXTURE.authority, "-in", self.program])
        self.assertEqual(good.returncode, 0, good.stdout + good.stderr)
        self.assertIn("Signature verification: ok", good.stdout)
        other = run(["osslsigncode", "verify", "-CAfile", FIXTURE.other_authority, "-in", self.program])
        self.assertNotEqual(other.returncode, 0, "verified against an authority that never issued it")

    def test_the_program_is_stripped_and_links_to_its_debug_file(self):
        program = sections(self.objdump, self.program)
        self.assertNotIn(".debug_info", program)
        self.assertIn(".gnu_debuglink", program)
        link = must([self.objdump, "-s", "-j", ".gnu_debuglink", self.program]).stdout
        self.assertIn("uninst.debug", link.replace(" ", ""))
        self.assertIn(".debug_info", sections(self.objdump, self.debug))

    def test_the_debug_file_names_the_source_of_the_shipped_code(self):
        # Where a crash dump's address leads: the debug file places the
        # relaunch at its source line, and the shipped program holds at that
        # address the code the build made.
        symbols = must([shutil.which(f"{TRIPLET}-nm"), "-C", self.debug]).stdout
        found = [line.split()[0] for line in symbols.splitlines() if line.endswith(" T app::RelaunchFromCopy()")]
        self.assertEqual(len(found), 1, "app::RelaunchFromCopy() is not in the debug file")
        address = int(found[0], 16)
        place = must([shutil.which(f"{TRIPLET}-addr2line"), "-e", self.debug, hex(address)]).stdout
        self.assertRegex(place, r"app[/\\]relaunch\.cpp:[0-9]+")

        def code(program):
            dump = must([self.objdump, "-s", "-j", ".text", f"--start-address={address}",
                         f"--stop-address={address + 64}", program]).stdout
            return dump.split("Contents of section .text:", 1)[1]

        self.assertEqual(code(self.program), code(FIXTURE.work / "build" / "app" / "uninst.exe"))

    def test_the_version_resource_carries_the_publishers_texts(self):
        data = self.program.read_bytes()
        for text in (PRODUCT, COMPANY, VERSION):
            self.assertIn(text.encode("utf-16-le"), data, text)

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    args, rest = parser.parse_known_args()
    (args.work / "release.ini").unlink(missing_ok=True)
    global FIXTURE
    FIXTURE = Fixture(args.source.resolve(), args.work.resolve())
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    for case in (BadOptionTest, SignedReleaseTest):
        suite.addTests(loader.loadTestsFromTestCase(case))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    # What the Wine side needs: the program, its servers' port, its version.
    (FIXTURE.work / "release.ini").write_text(
        f"[release]\nprogram=out\\uninst.exe\nstats_port={FIXTURE.port}\nversion={VERSION}\n")
    return 0


FIXTURE = None

if __name__ == "__main__":
    sys.exit(main())
