#!/usr/bin/env python3
"""The include-direction check on a small planted tree: it passes as planted and fails, naming the file, the
line and what is missing, once one wrong-way include, missing declaration, link against the module order or
include circle inside a module is planted."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

# file -> lines; every include names a file from the tree's root, as the project does.
FILES = {
    "base/text.h": ["#pragma once"],
    "base/text.cpp": ['#include "base/text.h"'],
    "net/http.h": ["#pragma once", '#include "base/text.h"'],
    "net/http.cpp": ['#include "net/http.h"'],
    "stats/report.h": ["#pragma once"],
    "stats/report.cpp": ['#include "stats/report.h"', '#include "net/http.h"'],
    # One folder, two libraries: the reporting one alone includes events.h.
    "uninstall/context.h": ["#pragma once", '#include "base/text.h"'],
    "uninstall/context.cpp": ['#include "uninstall/context.h"'],
    "uninstall/settings.cpp": ['#include "uninstall/context.h"'],
    "uninstall/events.h": ["#pragma once", '#include "stats/report.h"'],
    "uninstall/events.cpp": ['#include "uninstall/events.h"', '#include "uninstall/context.h"'],
    "wizard/frame.cpp": ['#include "uninstall/context.h"', '#include "stats/report.h"'],
    "tests/net/http_test.cpp": ['#include "net/http.h"', '#include "bench/timing.h"'],
    "bench/timing.h": ["#pragma once"],
    "machine/facts.h": ["#pragma once"],
    "machine/facts.cpp": ['#include "machine/facts.h"'],
    # Two units of one folder, one way: the probe uses the facts.
    "machine/probe.h": ["#pragma once", '#include "machine/facts.h"'],
    "machine/probe.cpp": ['#include "machine/probe.h"'],
    "machine/probe_report.h": ["#pragma once", '#include "machine/probe.h"'],
    "machine/probe_report.cpp": ['#include "machine/probe_report.h"'],
}

# The planted tree's modules, lowest layer first.
LAYERS = ["base", "machine,net", "stats", "uninstall", "wizard"]

FLAGS = "uninst_build_flags"


def library(folder, sources, public=(), private=()):
    return {"type": "STATIC_LIBRARY", "folder": folder, "sources": list(sources),
            "link": [FLAGS, *public, *private],
            "interface": [FLAGS, *public, *("$<LINK_ONLY:%s>" % p for p in private)]}


TARGETS = {
    FLAGS: {"type": "INTERFACE_LIBRARY", "folder": "", "sources": [], "link": [], "interface": []},
    "uninst_base": library("base", ["text.cpp"]),
    "uninst_machine": library("machine", ["facts.cpp", "probe.cpp", "probe_report.cpp"], public=["uninst_base"]),
    "uninst_net": library("net", ["http.cpp"], public=["uninst_base", "CURL::libcurl"]),
    "uninst_stats": library("stats", ["report.cpp"], private=["uninst_base", "uninst_net"]),
    "uninst_uninstall": library("uninstall", ["context.cpp", "settings.cpp"], public=["uninst_base"]),
    "uninst_uninstall_events": library("uninstall", ["events.cpp"], public=["uninst_stats", "uninst_uninstall"]),
    "uninst_wizard": library("wizard", ["frame.cpp"], private=["uninst_uninstall", "uninst_uninstall_events"]),
    "net_tests": {"type": "EXECUTABLE", "folder": "tests/net", "sources": ["http_test.cpp"],
                  "link": ["uninst_net", "GTest::gtest"], "interface": []},
}

# name, file planted into, line appended to it, changes to the table, fragments the failure names
# (none: the check passes).
CASES = [
    ("as planted", None, None, {}, None),
    ("a source against the direction", "base/text.cpp", '#include "net/http.h"', {},
     ['base/text.cpp:2: includes "net/http.h" (of uninst_net), which uninst_base does not link']),
    ("through what a dependency hands on", "stats/report.cpp", '#include "base/text.h"', {}, None),
    ("through a private dependency of a dependency", "wizard/frame.cpp", '#include "net/http.h"', {},
     ['wizard/frame.cpp:3: includes "net/http.h" (of uninst_net), which uninst_wizard does not link']),
    ("a header needs what only the sources declare", "stats/report.h", '#include "net/http.h"', {},
     ['stats/report.h:2: includes "net/http.h" (of uninst_net), but uninst_stats, whose header this is',
      "declare it PUBLIC in uninst_stats"]),
    ("the folder's first library reaching the second one's header", "uninstall/settings.cpp",
     '#include "uninstall/events.h"', {},
     ['uninstall/events.h:2: includes "stats/report.h" (of uninst_stats), but uninst_uninstall']),
    ("the folder's first library against the second one's dependency", "uninstall/context.cpp",
     '#include "stats/report.h"', {},
     ['uninstall/context.cpp:2: includes "stats/report.h" (of uninst_stats), which uninst_uninstall']),
    ("a test beyond what its program links", "tests/net/http_test.cpp", '#include "stats/report.h"', {},
     ['tests/net/http_test.cpp:3: includes "stats/report.h" (of uninst_stats), which net_tests does not link']),
    ("a library built without the project's flags", None, None, {"uninst_base": {"link": [], "interface": []}},
     ["uninst_base (base/) is not built with the project's flags: link uninst_build_flags"]),
    ("a bracketed include against the direction", "base/text.cpp", "#include <net/http.h>", {},
     ['base/text.cpp:2: includes <net/http.h> (of uninst_net), which uninst_base does not link']),
    ("a bracketed include in a header beyond what the library hands on", "stats/report.h", "#include <net/http.h>",
     {}, ['stats/report.h:2: includes <net/http.h> (of uninst_net), but uninst_stats, whose header this is']),
    ("a bracketed include the target may make", "stats/report.cpp", "#include <base/text.h>", {}, None),
    # Brackets are looked for only from the include folder, the root: "text.h" beside base/ is not <text.h>.
    ("a bracketed include of an outside header named like one beside the file", "net/http.cpp",
     "#include <report.h>", {}, None),
    ("a quoted include from beside the file", "stats/report.cpp", '#include "report.h"', {}, None),
    ("a link to a module of a layer above", None, None,
     {"uninst_machine": library("machine", ["facts.cpp", "probe.cpp", "probe_report.cpp"], public=["uninst_base"],
                                private=["uninst_stats"])},
     ["uninst_machine (machine/) links uninst_stats (stats/) against the module order: stats is in a layer "
      "above machine; a module links only modules of lower layers (base; machine, net; stats; uninstall; "
      "wizard)"]),
    ("a link to a module of the same layer", None, None,
     {"uninst_net": library("net", ["http.cpp"], public=["uninst_base", "uninst_machine"])},
     ["uninst_net (net/) links uninst_machine (machine/) against the module order: machine is in the same "
      "layer as net"]),
    ("a module linking the tests' program", None, None,
     {"uninst_base": library("base", ["text.cpp"], private=["net_tests"])},
     ["uninst_base (base/) links net_tests (tests/net/) against the module order: tests/net/ is no module"]),
    ("a module the order does not name", None, None, {"uninst_extra": library("extra", [])},
     ["uninst_extra (extra/) is a module library in a folder the module order does not name"]),
    # The knot of a manager and what it manages: a header includes the other unit's header, whose source
    # includes the first header back.
    ("a source including back a header that includes its own", "machine/facts.cpp", '#include "machine/probe.h"',
     {}, ['include circle inside machine/: facts -> probe -> facts (machine/facts.cpp:2 includes "machine/probe.h"; '
          'machine/probe.h:2 includes "machine/facts.h")']),
    ("a circle of two headers, one found beside the file", "machine/facts.h", '#include "probe.h"', {},
     ['include circle inside machine/: facts -> probe -> facts (machine/facts.h:2 includes "probe.h"; '
      'machine/probe.h:2 includes "machine/facts.h")']),
    ("a circle around three units", "machine/facts.cpp", "#include <machine/probe_report.h>",
     {}, ['include circle inside machine/: facts -> probe_report -> probe -> facts']),
    ("a unit whose header and source include the same other unit", "machine/probe.cpp", '#include "machine/facts.h"',
     {}, None),
    ("the folder's second library linking its first", None, None,
     {"uninst_uninstall_events": library("uninstall", ["events.cpp"], public=["uninst_stats", "uninst_uninstall"],
                                         private=["uninst_base"])}, None),
]


def plant(root, targets, file, line):
    for path, lines in FILES.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        content = lines + ([line] if path == file else [])
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write("\n".join(content) + "\n")
    table = os.path.join(root, "include_targets.tsv")
    with open(table, "w", encoding="utf-8") as out:
        for name, properties in targets.items():
            for key in ("type", "folder", "sources", "link", "interface"):
                value = properties[key]
                out.write("%s\t%s\t%s\n" % (name, key, value if isinstance(value, str) else ";".join(value)))
    return table


def run_check(root, table, *extra):
    return subprocess.run([sys.executable, CHECK, "--table", table, "--root", root, "--layers", *LAYERS, *extra],
                          capture_output=True, text=True)


class CheckIncludesTest(unittest.TestCase):
    def test_cases(self):
        for name, file, line, changes, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                targets = {target: dict(properties) for target, properties in TARGETS.items()}
                for target, properties in changes.items():
                    targets.setdefault(target, {}).update(properties)
                table = plant(root, targets, file, line)
                run = run_check(root, table)
                if expected is None:
                    self.assertEqual(run.returncode, 0, run.stderr)
                    self.assertEqual(run.stderr, "")
                else:
                    self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                    for fragment in expected:
                        self.assertIn(fragment, run.stderr)
                    self.assertEqual(len(run.stderr.strip().split("\n")), 2, run.stderr)  # one problem + total


if __name__ == "__main__":
    unittest.main()
