#!/usr/bin/env python3
"""The clang build of scripts/clang-build.sh turns a warning into a failure.

A source file is planted into the program (a library of its own linked into
uninst, compiled with the program's flags) through a CMake file included
into the clang build's configuration; the tree itself is not touched. A
clean planted file compiles; the same file with an unused variable fails,
and the failure names the file and the warning.

  clang_warning_test.py --source DIR --work DIR
"""
import argparse
import os
import pathlib
import subprocess
import sys
import unittest

PLANT_CMAKE = """\
# Planted by clang_warning_test.py: one more source of the program.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL uninst_plant_source)
function(uninst_plant_source)
    add_library(uninst_planted STATIC "@SOURCE@")
    target_link_libraries(uninst_planted PRIVATE uninst_build_flags)
    target_link_libraries(uninst PRIVATE uninst_planted)
endfunction()
"""

CLEAN = "int PlantedValue(int given) { return given + 1; }\n"
WARNING = "int PlantedValue(int given) { int unused = given; return given + 1; }\n"

ARGS = None


class PlantedWarningTest(unittest.TestCase):
    def build_with(self, text):
        work = ARGS.work
        work.mkdir(parents=True, exist_ok=True)
        source = work / "planted.cpp"
        source.write_text(text)
        plant = work / "plant.cmake"
        plant.write_text(PLANT_CMAKE.replace("@SOURCE@", source.as_posix()))
        environment = dict(os.environ, UNINST_CLANG_TARGETS="uninst_planted")
        return subprocess.run(["bash", str(ARGS.source / "scripts" / "clang-build.sh"), str(work / "build"),
                               f"-DCMAKE_PROJECT_INCLUDE={plant}"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment)

    def test_a_clean_planted_file_compiles(self):
        result = self.build_with(CLEAN)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_an_unused_variable_fails_the_build_and_is_named(self):
        result = self.build_with(WARNING)
        self.assertNotEqual(result.returncode, 0, result.stdout)
        self.assertIn("planted.cpp", result.stdout)
        self.assertIn("-Werror,-Wunused-variable", result.stdout)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    ARGS, rest = parser.parse_known_args()
    ARGS.work = ARGS.work.resolve()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
