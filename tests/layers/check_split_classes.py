#!/usr/bin/env python3
"""Checks that the header of a class whose members are defined over several
source files names every one of them.

    check_split_classes.py [--root DIR]

A class X is declared in X.h and its members are defined in the sources
beside the header (X.cpp, X<Job>.cpp); a header of include/<name>/ stands
for the folder that holds its X.cpp. A nested class X::Y may have a header
of its own, XY.h (CSDKManager::Private in CSDKManagerPrivate.h). A source
other than X.cpp that defines a member of X must be named in the listing of
X.h: the comment in which the header says where its members are "defined
in" (or what they are "split over"), from those words to the comment's end;
a name elsewhere in the header does not count. A class without a header
beside the source is looked up over the whole tree, and a source of another
folder that defines its members must be named in the listing by its path
(from the root or the header's folder), unless all it defines of the class
is defaulted (`= default`), or a header beside it, or the source itself,
declares a class of that name. A definition counts where it stands outside
every function's and class's braces and brackets, indented or not. Every
source a header names must exist (beside its class's sources, or at the path
written). Exit status 0 when all is named, 1 with one line per fault.

Not seen, left to review: a member defined through another name of its class
(a `using` alias, a macro) or in a file of another suffix (.inl, .h).
"""
import bisect
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import check_main  # noqa: E402

TREES = ("client", "libs", "sdk", "external", "plugins", "tools", "updater", "tests", "bench", "include")
HEADER_ROOT = "include"
HEADER_SUFFIXES = (".h", ".hpp")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx")

COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|\bR"([^(\s"\\]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# A member defined at the start of a line, maybe indented: its return type
# (when on the same line), the qualifiers, the member (function, constructor,
# destructor, operator or static data). Only those outside every function's
# or class's braces count (a namespace's braces aside).
DEFINITION = re.compile(
    r"^[ \t]*(?:[A-Za-z_][\w:<>,*& \t]*[\s*&])?((?:\w+(?:<[^<>;{}()]*>)?::)+)(?:~?\w+|operator\b[^(;{}\n]*)\s*[(=;{\[]",
    re.M)
# What follows the name of a member defined as its compiler would
# (`X::~X() = default;`).
DEFAULTED = re.compile(r"\([^()]*\)\s*(?:const\s*)?(?:noexcept\s*)?=\s*default\s*;")
# A class or structure a header declares (not only names).
DECLARED = re.compile(r"\b(?:class|struct)\s+(?:[A-Z_]+_API\s+|alignas\([^)]*\)\s+)?(\w+)\s*(?:final\s*)?[:{]")
# A comment: a block of `//` lines or one `/* */`; and the words by which a
# header's comment promises the list of its class's sources.
COMMENT_BLOCK = re.compile(r"(?:^[ \t]*//[^\n]*\n?)+|/\*.*?\*/", re.M | re.S)
LISTING = re.compile(r"\b(?:defined in|split over)\b", re.I)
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


def scope_starts(text):
    """A test of whether an offset of the text lies outside the braces of
    every function and class (in a namespace's, or in none) and outside
    every bracket."""
    depth_at = []  # (offset, depth) after each brace or bracket
    stack = []  # per open brace or bracket: whether it is a namespace's
    for match in re.finditer(r"[{}()]", text):
        token = match.group(0)
        if token in "{(":
            opener = text[max(0, match.start() - 200):match.start()]
            namespace = token == "{" and re.search(r'(?:\bnamespace\b[\s\w:]*|\bextern\s*""\s*)$', opener)
            stack.append(bool(namespace))
        elif stack:
            stack.pop()
        depth_at.append((match.end(), sum(1 for namespace in stack if not namespace)))
    offsets = [offset for offset, _ in depth_at]

    def outside(offset):
        index = bisect.bisect_right(offsets, offset) - 1
        return index < 0 or depth_at[index][1] == 0
    return outside


def defined_classes(text):
    """The classes a source defines members of, each as its name, the names
    its header may have: (X::Y, Y, XY) for a nested X::Y, (X, X, X) for X,
    and whether they are all defaulted (`= default`, no job of the class)."""
    blank = COMMENT_OR_LITERAL.sub(lambda m: "\n" * m.group(0).count("\n") if m.group(0)[0] == "/" else '""', text)
    found = {}
    outside = scope_starts(blank)
    # A class the source declares itself is its own.
    own = set(DECLARED.findall(blank))
    for match in DEFINITION.finditer(blank):
        if not outside(match.start()):
            continue
        names = [re.sub(r"<.*", "", part) for part in match.group(1).split("::") if part]
        if names[-1] in own:
            continue
        key = ("::".join(names[-2:]), names[-1], "".join(names[-2:]))
        parameters = blank.find("(", match.end() - 1)
        found[key] = found.get(key, True) and parameters >= 0 and DEFAULTED.match(blank, parameters) is not None
    return found


def source_folder(header, sources_by_name):
    """Where the sources of a header's class lie: beside it, or for an
    exported header the one folder holding its X.cpp."""
    if header.startswith(HEADER_ROOT + "/"):
        folders = {os.path.dirname(path) for path in sources_by_name.get(stem(header), [])}
        if len(folders) == 1:
            return folders.pop()
    return os.path.dirname(header)


def listing_names(text):
    """The source files a header's listing names: those after "defined in"
    or "split over" in a comment, up to the comment's end (a block of `//`
    lines, or one `/* */`)."""
    names = set()
    for block in COMMENT_BLOCK.finditer(text):
        body = block.group(0)
        promise = LISTING.search(re.sub(r"\s+", " ", re.sub(r"^[ \t]*(?://+|/?\*+/?)", " ", body, flags=re.M)))
        if not promise:
            continue
        # The same place in the comment's own text: the first word of the
        # promise as written, across its line breaks.
        written = re.search(r"\b" + r"\W+".join(map(re.escape, promise.group(0).split())) + r"\b", body)
        start = written.end() if written else 0
        names.update(match.group(1) for match in NAMED_SOURCE.finditer(body, start))
    return names


def check(root):
    headers, sources = files_of(root)
    sources_by_name = {}
    for path in sources:
        sources_by_name.setdefault(stem(path), []).append(path)
    folder_of = {header: source_folder(header, sources_by_name) for header in headers}
    header_in = {}  # (sources folder, class) -> header
    headers_of = {}  # class -> its headers over the whole tree
    declared = {}  # folder -> the classes its headers declare
    for header, folder in folder_of.items():
        header_in.setdefault((folder, stem(header)), header)
        headers_of.setdefault(stem(header), []).append(header)
        declared.setdefault(os.path.dirname(header), set()).update(DECLARED.findall(read(root, header)))
    listed = {}  # header -> the sources its listing names, as repository paths
    faults = []
    for header in headers:
        text = read(root, header)
        for match in NAMED_SOURCE.finditer(text):
            name = match.group(1)
            if "/" in name:
                places = [name, os.path.join(os.path.dirname(header), name)]
                missing = "which does not exist"
            else:
                places = [os.path.join(folder_of[header], name)]
                missing = "which is not in " + folder_of[header]
            if not any(os.path.isfile(os.path.join(root, place)) for place in places):
                line = text.count("\n", 0, match.start()) + 1
                faults.append("%s:%d: names %s, %s" % (header, line, name, missing))
        listed[header] = set()
        for name in listing_names(text):
            if "/" in name:
                listed[header].update(os.path.normpath(place).replace(os.sep, "/")
                                      for place in (name, os.path.join(os.path.dirname(header), name)))
            else:
                listed[header].add(folder_of[header] + "/" + name)
    for source in sources:
        folder = os.path.dirname(source)
        for (shown, *names), defaulted in sorted(defined_classes(read(root, source)).items()):
            # The class's header beside the source, else its headers
            # elsewhere in the tree.
            header = next((header_in[(folder, name)] for name in names if (folder, name) in header_in), None)
            if header is None and shown.split("::")[0] in declared.get(folder, ()):
                continue  # a class of a header of another name beside the source
            if header is None and defaulted:
                continue  # defaulted members, where the class's implementation is
            candidates = [header] if header else next((headers_of[name] for name in names if name in headers_of), [])
            if not candidates or stem(source) in names or any(source in listed[h] for h in candidates):
                continue
            if header:
                faults.append("%s: defines members of %s, but the listing of %s does not name it" % (
                    source, shown, header))
            else:
                faults.append("%s: defines members of %s, but the listing of %s does not name it by its path" % (
                    source, shown, " or ".join(sorted(candidates))))
    return faults


def main():
    return check_main.run(__doc__, check)


if __name__ == "__main__":
    sys.exit(main())
