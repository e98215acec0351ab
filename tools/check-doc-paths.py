#!/usr/bin/env python3
"""Fails when docs/ARCHITECTURE.md quotes a path of the tree that does not exist.

Every `backticked` span is searched for paths that begin with a top folder
of the tree (core/, gui/, cli/, tests/, bench/, tools/, docs/, data/, .ci/).
A path may end in a wildcard (`core/graphic/placement.*`,
`tests/cli/*.cmake`): then at least one file must match it. A path ending
in '/' must be a folder. Paths under build/ are made by the build and are
not checked.
"""
import glob
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
DOCS = sys.argv[1:] or [os.path.join(ROOT, "docs", "ARCHITECTURE.md")]
TOPS = ("core", "gui", "cli", "tests", "bench", "tools", "docs", "data", ".ci")
SPAN = re.compile(r"`([^`\n]+)`")
PATH = re.compile(r"(?<![\w./$<-])((?:%s)/[\w.*/-]*)" % "|".join(re.escape(t) for t in TOPS))


def exists(path):
    full = os.path.join(ROOT, path)
    if "*" in path:
        return bool(glob.glob(full))
    if path.endswith("/"):
        return os.path.isdir(full)
    return os.path.exists(full)


def main():
    missing = []
    checked = 0
    for doc in DOCS:
        with open(doc, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for number, line in enumerate(lines, 1):
            for span in SPAN.findall(line):
                for path in PATH.findall(span):
                    path = path.rstrip(".")  # a sentence's full stop inside the quote
                    checked += 1
                    if not exists(path):
                        missing.append(f"{os.path.relpath(doc, ROOT)}:{number}: `{path}` does not exist")
    if missing:
        print("check-doc-paths: paths the architecture map quotes that do not exist:", file=sys.stderr)
        for m in missing:
            print("  " + m, file=sys.stderr)
        return 1
    print(f"check-doc-paths: all {checked} quoted paths exist")
    return 0


if __name__ == "__main__":
    sys.exit(main())
