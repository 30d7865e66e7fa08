#!/usr/bin/env python3
"""Holds every include of a file of the tree, and every link between its modules, to what the build declares.

  check_includes.py --table BUILD/include_targets.tsv --root SOURCE_DIR --layers base crash,machine,... app

The table is written at configure time from the real targets (uninst_write_target_table in
cmake/UninstHelpers.cmake): each target's type, folder, sources, direct dependencies (public and private)
and the dependencies it hands on to its users.

Which target a file belongs to:
  - a source belongs to every target that lists it (a source compiled into two programs belongs to both);
  - a header belongs to every target one of whose files includes it from the same folder, directly or
    through other headers of that folder (uninstall/ holds two libraries: a header only the reporting
    sources include belongs to the reporting library alone);
  - any other file belongs to its folder's main target: the library named uninst_<folder>, else the
    folder's only library. A file that still belongs to no target (bench/bench_timing.h) is not checked
    and anyone may include it.

An include names a file of the tree when the path as spelled, from the tree's root, is one; a quoted
include may also name one from its own folder. `#include <stats/device_report.h>` is held to the same
rules as `#include "stats/device_report.h"`: the compiler finds both through the same include folder.

What a file may include: a file of its own target, or one of a target that its target can see. A source
sees what its target links, directly or through what those hand on (PUBLIC), which is exactly what
CMake passes to the compiler of that source. Every header of a library counts as public (any user may
include it), so a header of a library sees only what the library hands on: a header that includes
"machine/..." needs the library's PUBLIC uninst_machine. Headers of programs and tests count as their
sources. Every target compiled from this tree must also be built with the project's flags
(uninst_build_flags).

The modules are the top folders, in layers (--layers, lowest first, the modules of one layer separated
by commas). A library or program of a module may link only libraries of its own folder and of modules
of lower layers; a link to another module of its layer, to one above it, or to a library of the tests
is against the order, though the include rules above would let its files include what it links. A
module library in a folder that no layer names is an error too.

Inside a module's folder the files include each other in one direction too. A header and the source of the
same name are one unit (paint_manager.h with paint_manager.cpp); a unit that includes a file of another unit
of its folder depends on it, and no two units may depend on each other, directly or around a circle: a
manager whose header includes the controls' header while the controls' sources include the manager's is
such a circle. Each circle is named once, with the includes that close it.

Exits 1 and names each file, line and missing declaration when one is wrong.
"""

import argparse
import os
import re
import sys

CODE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")
HEADER_SUFFIXES = (".h", ".hh", ".hpp")
COMPILED_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "EXECUTABLE")
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")
FLAGS_TARGET = "uninst_build_flags"
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


class Target:
    def __init__(self, name):
        self.name = name
        self.type = ""
        self.folder = ""
        self.sources = []
        self.direct = []  # everything it links
        self.public = []  # what it hands on to its users


def read_table(path):
    targets = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 3:
                continue
            name, key, value = fields
            target = targets.setdefault(name, Target(name))
            items = [item for item in value.split(";") if item]
            if key == "type":
                target.type = value
            elif key == "folder":
                target.folder = value
            elif key == "sources":
                target.sources = items
            elif key == "link":
                target.direct = [item for item in items if not item.startswith("$<")]
            elif key == "interface":
                # A private dependency of a static library is there as $<LINK_ONLY:...>: not handed on.
                target.public = [item for item in items if not item.startswith("$<")]
                if target.type == "INTERFACE_LIBRARY":
                    target.direct = target.public
    return targets


def includes_of(root, relative):
    """(line number, the include as spelled with its quotes or brackets, path from the root) of each include
    that names a file of the tree."""
    found = []
    folder = os.path.dirname(relative)
    try:
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quoted, bracketed = match.groups()
                spelled = f'"{quoted}"' if quoted is not None else f"<{bracketed}>"
                path = quoted if quoted is not None else bracketed
                # Only a quoted include is looked for beside the file first.
                candidates = (path, os.path.join(folder, path)) if quoted is not None else (path,)
                for candidate in candidates:
                    candidate = os.path.normpath(candidate).replace(os.sep, "/")
                    if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
                        found.append((number, spelled, candidate))
                        break
    except OSError:
        pass
    return found


def tree_path(root, target, source):
    path = source if os.path.isabs(source) else os.path.join(root, target.folder, source)
    relative = os.path.relpath(os.path.normpath(path), root).replace(os.sep, "/")
    if relative.startswith("../") or not relative.endswith(CODE_SUFFIXES):
        return None
    return relative


def assign_owners(root, targets, skip_prefix):
    """Maps each file of the tree to the set of targets it belongs to."""
    owners = {}
    for target in targets.values():
        pending = []
        for source in target.sources:
            relative = tree_path(root, target, source)
            if relative and not (skip_prefix and relative.startswith(skip_prefix)):
                pending.append(relative)
        seen = set()
        while pending:
            relative = pending.pop()
            if relative in seen:
                continue
            seen.add(relative)
            owners.setdefault(relative, set()).add(target.name)
            for _, _, included in includes_of(root, relative):
                if os.path.dirname(included) == os.path.dirname(relative):
                    pending.append(included)
    return owners


def main_target_of(folder, targets):
    libraries = [t for t in targets.values() if t.folder == folder and t.type in LIBRARY_TYPES]
    named = [t for t in libraries if t.name == "uninst_" + os.path.basename(folder)]
    if named:
        return named[0].name
    if len(libraries) == 1:
        return libraries[0].name
    return None


def handed_on(names, targets):
    """The names and everything they hand on, transitively."""
    result = set()
    pending = list(names)
    while pending:
        name = pending.pop()
        if name in result:
            continue
        result.add(name)
        if name in targets:
            pending.extend(targets[name].public)
    return result


def module_of(target):
    """The top folder of a target: its module, when the layers name it."""
    return target.folder.split("/")[0]


def read_layers(arguments):
    """{module: layer number} from the layers as given, lowest first."""
    return {module: number for number, layer in enumerate(arguments) for module in layer.split(",") if module}


def layers_text(layers):
    by_layer = {}
    for module, number in layers.items():
        by_layer.setdefault(number, []).append(module)
    return "; ".join(", ".join(sorted(by_layer[number])) for number in sorted(by_layer))


def check_module_order(targets, layers):
    """A problem for each declared link of a module's target that does not go down the layers."""
    problems = []
    for name, target in sorted(targets.items()):
        module = module_of(target)
        if module not in layers:
            if target.type == "STATIC_LIBRARY" and target.folder and "/" not in target.folder:
                problems.append(f"{name} ({target.folder}/) is a module library in a folder the module order does "
                                f"not name: add {target.folder} to its layer ({layers_text(layers)})")
            continue
        for dependency in target.direct:
            other = targets.get(dependency)
            if other is None or not other.folder or module_of(other) == module:
                continue  # a library from outside the tree, the flags, or one of its own folder
            other_module = module_of(other)
            if other_module in layers and layers[other_module] < layers[module]:
                continue
            if other_module not in layers:
                why = f"{other.folder}/ is no module"
            elif layers[other_module] == layers[module]:
                why = f"{other_module} is in the same layer as {module}"
            else:
                why = f"{other_module} is in a layer above {module}"
            problems.append(f"{name} ({target.folder}/) links {dependency} ({other.folder}/) against the module "
                            f"order: {why}; a module links only modules of lower layers ({layers_text(layers)})")
    return problems


def unit_of(relative):
    """A file's unit: the files of one folder that share a name but for the suffix (a header and its source)."""
    return os.path.splitext(relative)[0]


def folders_of(root, module, skip_prefix):
    """{folder: [files]} of the code files in a module's folder and the folders below it."""
    found = {}
    for folder, subfolders, names in os.walk(os.path.join(root, module)):
        relative_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        if skip_prefix and (relative_folder + "/").startswith(skip_prefix):
            subfolders[:] = []
            continue
        subfolders.sort()
        for name in sorted(names):
            if name.endswith(CODE_SUFFIXES):
                found.setdefault(relative_folder, []).append(relative_folder + "/" + name)
    return found


def tied_groups(graph):
    """The groups of units that depend on each other (strongly connected, more than one unit), each sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(graph[unit]):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == unit:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return sorted(groups)


def shortest_circle(graph, group):
    """The shortest circle inside the group (of those as short, the one of the first unit by name)."""
    circles = [circle_through(graph, group, start) for start in group]
    return min(circles, key=len)


def circle_through(graph, group, start):
    """The shortest way from `start` around and back to it, inside the group."""
    members = set(group)
    came_from = {start: None}
    pending = [start]
    while pending:
        following = []
        for unit in pending:
            for other in sorted(graph[unit]):
                if other == start:
                    path = [unit]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path)) + [start]
                if other in members and other not in came_from:
                    came_from[other] = unit
                    following.append(other)
        pending = following
    return [start]


def check_circles(root, layers, skip_prefix):
    """A problem for each group of units of a module's folder that include each other around a circle."""
    problems = []
    for module in sorted(layers):
        for folder, files in sorted(folders_of(root, module, skip_prefix).items()):
            graph = {}  # unit -> {unit it includes: the first include that says so}
            for relative in files:
                edges = graph.setdefault(unit_of(relative), {})
                for number, spelled, included in includes_of(root, relative):
                    if os.path.dirname(included) != folder or unit_of(included) == unit_of(relative):
                        continue
                    edges.setdefault(unit_of(included), f"{relative}:{number} includes {spelled}")
                    graph.setdefault(unit_of(included), {})
            for group in tied_groups(graph):
                circle = shortest_circle(graph, group)
                names = [os.path.basename(unit) for unit in circle]
                closing = "; ".join(graph[a][b] for a, b in zip(circle, circle[1:]))
                tied = ""
                if len(group) > len(circle) - 1:
                    tied = f"; {len(group)} units are tied: " + ", ".join(os.path.basename(u) for u in group)
                problems.append(f"include circle inside {folder}/: {' -> '.join(names)} ({closing}){tied}; "
                                f"one of them must know the other only through an interface of its own")
    return problems


def check(root, targets, layers, skip_prefix=None):
    owners = assign_owners(root, targets, skip_prefix)
    problems = []
    notes = []

    def owners_of(relative):
        if relative in owners:
            return owners[relative]
        main = main_target_of(os.path.dirname(relative), targets)
        return {main} if main else set()

    sees_from_sources = {name: {name} | handed_on(t.direct, targets) for name, t in targets.items()}
    sees_from_headers = {name: {name} | handed_on(t.public, targets) for name, t in targets.items()}
    needed_publicly = {name: set() for name in targets}

    files = set(owners)
    for target in targets.values():
        if target.type in LIBRARY_TYPES and target.folder:
            folder = os.path.join(root, target.folder)
            for entry in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
                if entry.endswith(HEADER_SUFFIXES):
                    files.add((target.folder + "/" + entry).lstrip("/"))

    for relative in sorted(files):
        for owner in sorted(owners_of(relative)):
            target = targets[owner]
            as_header = relative.endswith(HEADER_SUFFIXES) and target.type in LIBRARY_TYPES
            visible = sees_from_headers[owner] if as_header else sees_from_sources[owner]
            for number, spelled, included in includes_of(root, relative):
                wanted = owners_of(included)
                if as_header:
                    needed_publicly[owner].update(wanted - {owner})
                if not wanted or owner in wanted:
                    continue
                if wanted & visible:
                    continue
                choices = " or ".join(sorted(wanted))
                if as_header:
                    problems.append(
                        f'{relative}:{number}: includes {spelled} (of {choices}), but {owner}, whose header this '
                        f"is, does not hand {choices} on to its users: declare it PUBLIC in {owner}")
                else:
                    problems.append(
                        f'{relative}:{number}: includes {spelled} (of {choices}), which {owner} does not '
                        f"link: a wrong-way include, or a dependency {owner} must declare")

    for name, target in sorted(targets.items()):
        compiled = target.type in COMPILED_TYPES and any(tree_path(root, target, s) for s in target.sources)
        if compiled and FLAGS_TARGET not in sees_from_sources[name]:
            problems.append(f"{name} ({target.folder}/) is not built with the project's flags: link {FLAGS_TARGET}")
        if target.type == "STATIC_LIBRARY" and "/" not in target.folder:  # a module
            for dependency in target.public:
                if dependency in targets and dependency != FLAGS_TARGET and dependency not in needed_publicly[name]:
                    notes.append(f"note: {name} hands {dependency} on to its users, though none of its headers "
                                 f"includes a file of it (PRIVATE would do, unless a library header outside the "
                                 f"tree needs it)")
    problems.extend(check_module_order(targets, layers))
    problems.extend(check_circles(root, layers, skip_prefix))
    return problems, notes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--table", required=True, help="the target table the configure step writes")
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("--skip", help="a folder of the tree not to read (the build folder inside it)")
    parser.add_argument("--layers", nargs="+", required=True, metavar="LAYER",
                        help="the modules in layers, lowest first; the modules of one layer separated by commas")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    skip = None
    if args.skip:
        skip = os.path.relpath(os.path.abspath(args.skip), root).replace(os.sep, "/").rstrip("/") + "/"
    problems, notes = check(root, read_table(args.table), read_layers(args.layers), skip)
    for note in notes:
        print(note)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s), link(s), circle(s) or target(s) against the declared dependencies, "
              f"the module order or the one direction inside a module", file=sys.stderr)
        return 1
    print("every include follows the declared dependencies, every link the module order, and no module's "
          "files include each other around a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
