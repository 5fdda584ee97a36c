#!/usr/bin/env python3
"""Checks that the header of a class whose members are defined over several
source files names every one of them.

    check_split_classes.py [--root DIR]

A class X is declared in X.h and its members are defined in the sources
beside the header (X.cpp, X<Job>.cpp); a header of include/<name>/ stands
for the folder that holds its X.cpp. A nested class X::Y may have a header
of its own, XY.h (CSDKManager::Private in CSDKManagerPrivate.h). A source
other than X.cpp that defines a member of X must be named in X.h, and every
source file a header names must exist (beside its class's sources, or at
the path written). Exit status 0 when all is named, 1 with one line per
fault.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import check_main  # noqa: E402

TREES = ("client", "libs", "sdk", "external", "plugins", "tools", "updater", "tests", "bench", "include")
HEADER_ROOT = "include"
HEADER_SUFFIXES = (".h", ".hpp")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx")

COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# A member defined at the start of a line: its return type (when on the same
# line), the qualifiers, the member (function, constructor, destructor,
# operator or static data).
DEFINITION = re.compile(
    r"^(?:[A-Za-z_][\w:<>,*& \t]*[\s*&])?((?:\w+(?:<[^<>;{}()]*>)?::)+)(?:~?\w+|operator\b[^(;{}\n]*)\s*[(=;{\[]",
    re.M)
NAMED_SOURCE = re.compile(r"(?<![\w./-])([\w./-]*\w(?:%s))\b" % "|".join(re.escape(s) for s in SOURCE_SUFFIXES))


def files_of(root):
    """The headers and the sources of the trees, as repository paths."""
    headers, sources = [], []
    for tree in TREES:
        for folder, dirs, files in os.walk(os.path.join(root, tree)):
            dirs.sort()
            for name in sorted(files):
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if name.endswith(HEADER_SUFFIXES):
                    headers.append(path)
                elif name.endswith(SOURCE_SUFFIXES) and not path.startswith(HEADER_ROOT + "/"):
                    sources.append(path)
    return headers, sources


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def defined_classes(text):
    """The classes a source defines members of, each as its name and the
    names its header may have: (X::Y, Y, XY) for a nested X::Y, (X, X, X)
    for X."""
    blank = COMMENT_OR_LITERAL.sub(lambda m: "\n" * m.group(0).count("\n") if m.group(0)[0] == "/" else '""', text)
    found = set()
    for match in DEFINITION.finditer(blank):
        names = [re.sub(r"<.*", "", part) for part in match.group(1).split("::") if part]
        found.add(("::".join(names[-2:]), names[-1], "".join(names[-2:])))
    return found


def source_folder(header, sources_by_name):
    """Where the sources of a header's class lie: beside it, or for an
    exported header the one folder holding its X.cpp."""
    if header.startswith(HEADER_ROOT + "/"):
        folders = {os.path.dirname(path) for path in sources_by_name.get(stem(header), [])}
        if len(folders) == 1:
            return folders.pop()
    return os.path.dirname(header)


def check(root):
    headers, sources = files_of(root)
    sources_by_name = {}
    for path in sources:
        sources_by_name.setdefault(stem(path), []).append(path)
    folder_of = {header: source_folder(header, sources_by_name) for header in headers}
    header_in = {}  # (sources folder, class) -> header
    for header, folder in folder_of.items():
        header_in.setdefault((folder, stem(header)), header)
    named = {}  # header -> file names it names
    faults = []
    for header in headers:
        text = read(root, header)
        named[header] = set()
        for match in NAMED_SOURCE.finditer(text):
            name = match.group(1)
            named[header].add(os.path.basename(name))
            if "/" in name:
                places = [name, os.path.join(os.path.dirname(header), name)]
                missing = "which does not exist"
            else:
                places = [os.path.join(folder_of[header], name)]
                missing = "which is not in " + folder_of[header]
            if not any(os.path.isfile(os.path.join(root, place)) for place in places):
                line = text.count("\n", 0, match.start()) + 1
                faults.append("%s:%d: names %s, %s" % (header, line, name, missing))
    for source in sources:
        folder = os.path.dirname(source)
        for shown, *names in sorted(defined_classes(read(root, source))):
            for name in names:
                header = header_in.get((folder, name))
                if header is None:
                    continue
                if stem(source) != name and os.path.basename(source) not in named[header]:
                    faults.append("%s: defines members of %s, but %s does not name it" % (source, shown, header))
                break
    return faults


def main():
    return check_main.run(__doc__, check)


if __name__ == "__main__":
    sys.exit(main())
