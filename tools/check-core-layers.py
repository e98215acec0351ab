#!/usr/bin/env python3
"""Fails when an include inside core/ runs against the library order.

Each folder core/X builds the library core_X (a folder whose sources go into
another library's target_sources counts as part of that library). The order
is the one the CMake link lists give: core_X may include a header of core_Y
only when core_X links core_Y, directly or through the libraries it links.
An include from a lower library to a higher one (or between two libraries
that do not link each other) is reported with its file and line.
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
CORE = os.path.join(ROOT, "core")

ADD = re.compile(r"add_library\(\s*(core_\w+)")
SOURCES = re.compile(r"target_sources\(\s*(core_\w+)")
LINK = re.compile(r"target_link_libraries\(\s*(core_\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)?([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"core/(\w+)/', re.M)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def main():
    folder_lib = {}  # folder -> library it builds into
    links = {}  # library -> libraries it links
    for folder in sorted(os.listdir(CORE)):
        cml = os.path.join(CORE, folder, "CMakeLists.txt")
        if not os.path.isfile(cml):
            continue
        text = re.sub(r"#[^\n]*", "", read(cml))
        added = ADD.findall(text)
        into = SOURCES.findall(text)
        if added:
            folder_lib[folder] = added[0]
        elif into:
            folder_lib[folder] = into[0]
        for lib, rest in LINK.findall(text):
            deps = [w for w in re.split(r"\s+", rest) if w.startswith("core_")]
            links.setdefault(lib, set()).update(deps)

    def reach(lib, seen=None):
        seen = set() if seen is None else seen
        if lib in seen:
            return seen
        seen.add(lib)
        for d in links.get(lib, ()):
            reach(d, seen)
        return seen

    faults = []
    for folder, lib in sorted(folder_lib.items()):
        allowed = reach(lib)
        base = os.path.join(CORE, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                text = read(path)
                for m in INCLUDE.finditer(text):
                    target = m.group(1)
                    tlib = folder_lib.get(target)
                    if tlib is None or tlib in allowed:
                        continue
                    line = text.count("\n", 0, m.start()) + 1
                    faults.append(f"{os.path.relpath(path, ROOT)}:{line}: {lib} includes core/{target}/ "
                                  f"({tlib}), which it does not link")
    # A library linking itself round (A -> B -> A) has no order at all.
    for lib in links:
        for d in links[lib]:
            if d != lib and lib in reach(d):
                faults.append(f"{lib} and {d} link each other")
    if faults:
        print("check-core-layers: includes against the library order:", file=sys.stderr)
        for f in faults:
            print("  " + f, file=sys.stderr)
        return 1
    print(f"check-core-layers: {len(folder_lib)} core folders, every include follows the link order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
