#!/usr/bin/env python3
"""Checks the application properties (the values the program keeps on its
application object) against their map, the section "State and its owners" of
ARCHITECTURE.md, and their names, the constants of
libs/common/AppPropertyKeys.h.

    check_properties.py [--root DIR] [--map FILE] [--keys FILE] [--list]

A property is read or written through the application object (qApp,
Q*Application::instance() or a variable that holds it), through a function
that hands its `const char *` parameter on to one of those (a reader or
writer of the application's properties, such as kwo::AppProperty::text), or
named by its constant kwo::appkey::Name anywhere. A constant given as the key
of a write is written there; one named elsewhere is read. A file that writes
through a variable (a table of keys) writes every constant it names outside a
read. The sources of client/, libs/, plugins/, external/, sdk/, updater/ and
tools/ are checked; the tests set the properties as the outside world does and
may name them by their text.

Faults: a key written in a file the map does not list as its writer, or read
in a file or folder the map does not list among its readers; a listed writer
or reader that no longer writes or reads it; a key the code uses that the map
does not list, a listed key the code no longer uses, a key without its
constant or a constant no code names; the key's text given as a literal to
the application object or to one of its readers and writers, directly or
through the keys of a range-for, anywhere but in the constants' header.
Not seen: a key's text in a table of keys other than a range-for's list (a
table names its keys by their constants), and a name read at run time (the
map's text tells of those). Exit status 0 when the tree agrees with its map,
1 with one line per fault.
--list prints what the code does instead: each key, its writers and readers.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import check_main  # noqa: E402

TREES = ("client", "libs", "plugins", "external", "sdk", "updater", "tools")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".cc")
MAP_FILE = "ARCHITECTURE.md"
KEYS_FILE = "libs/common/AppPropertyKeys.h"
SECTION = "## State and its owners"

APPLICATION = r"(?:qApp|qGuiApp|\bQ(?:Core|Gui)?Application::instance\(\))"
# A variable that holds the application object: `app = QCoreApplication::instance()`.
ALIAS = re.compile(r"\b(\w+)\s*=\s*" + APPLICATION + r"\s*[;)]")
ACCESS = r"(?P<object>%s)\s*->\s*(?P<method>setProperty|property)\s*\("
CONSTANT = re.compile(r"\b(?:kwo\s*::\s*)?appkey\s*::\s*(\w+)")
KEY_DEFINITION = re.compile(r'^\s*constexpr\s+const\s+char\s*\*\s*(\w+)\s*=\s*"([^"\\]*)"\s*;', re.M)
LITERAL = re.compile(r'^"((?:\\.|[^"\\])*)"$')
COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# A function of one `const char *` parameter (and maybe more): its name, the
# parameter and its body up to the first inner brace.
FUNCTION = re.compile(r"(?P<name>(?:\w+::)*\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(\s*const\s+char\s*\*\s*(?P<param>\w+)"
                      r"\s*(?:,[^()]*)?\)\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{(?P<body>[^{}]*)")
SPACE = re.compile(r"\s*")
PARAMETER = re.compile(r"\s*const\s+char\s*\*")
# What ends an argument: a bracket or a comma outside a string.
TOKEN = re.compile(r'"(?:\\.|[^"\\\n])*"|[(){}\[\],]')
RANGE_FOR = re.compile(r"\bfor\s*\(\s*const\s+char\s*\*\s*(\w+)\s*:\s*\{(?P<keys>[^{}]*)\}\s*\)")


def strip_comments(text):
    """The text with its comments blanked (line breaks kept)."""
    return COMMENT_OR_LITERAL.sub(
        lambda m: ("\n" * m.group(0).count("\n")) if m.group(0)[0] == "/" else m.group(0), text)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def first_argument(text, start):
    """The first argument of a call whose parenthesis opened before start."""
    depth = 0
    for match in TOKEN.finditer(text, start):
        token = match.group(0)
        if token in "([{":
            depth += 1
        elif token in ")]}":
            if depth == 0:
                return text[start:match.start()].strip()
            depth -= 1
        elif token == "," and depth == 0:
            return text[start:match.start()].strip()
    return text[start:].strip()


def source_files(root):
    return check_main.source_files(root, TREES, SOURCE_SUFFIXES)


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return strip_comments(f.read())


def read_keys(root, path):
    """{constant: (key, line)} of the constants' header."""
    if not os.path.isfile(os.path.join(root, path)):
        return {}
    with open(os.path.join(root, path), encoding="utf-8") as f:
        text = strip_comments(f.read())
    return {m.group(1): (m.group(2), line_of(text, m.start())) for m in KEY_DEFINITION.finditer(text)}


class Map:
    """The section of the map: one table row per key, `key` | writers | readers,
    paths in backticks (a folder ends with a slash)."""

    def __init__(self, root, path):
        self.rows = {}  # key -> (line number, writers, readers)
        self.errors = []
        inside = False
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                if text.startswith("## "):
                    inside = text.strip() == SECTION
                    continue
                if not inside or not text.startswith("|"):
                    continue
                cells = [cell.strip() for cell in text.strip().strip("|").split("|")]
                keys = re.findall(r"`([^`]+)`", cells[0])
                if len(cells) != 3 or len(keys) != 1:
                    continue  # the header and its rule
                if keys[0] in self.rows:
                    self.errors.append("%s:%d: key %s is listed twice" % (path, number, keys[0]))
                self.rows[keys[0]] = (number, re.findall(r"`([^`]+)`", cells[1]), re.findall(r"`([^`]+)`", cells[2]))
        if not self.rows:
            self.errors.append("%s: no table in the section \"%s\"" % (path, SECTION[3:]))


class Uses:
    """What the code does: (key, file) -> first line, for writes and reads,
    and the faults of literal keys."""

    def __init__(self):
        self.writes = {}
        self.reads = {}
        self.faults = []

    def add(self, kind, key, path, line):
        table = self.writes if kind == "write" else self.reads
        table.setdefault((key, path), line)


def accessors(files, texts):
    """{name: kind} of the functions that read or write an application
    property named by their `const char *` parameter."""
    found = {}
    for path in files:
        text = texts[path]
        objects = [APPLICATION] + [re.escape(a) for a in set(ALIAS.findall(text))]
        access = re.compile(ACCESS % "|".join(objects))
        for match in FUNCTION.finditer(text):
            for call in access.finditer(match.group("body")):
                start = match.start("body") + call.end()
                if first_argument(text, start) == match.group("param"):
                    kind = "write" if call.group("method") == "setProperty" else "read"
                    found[match.group("name")] = kind
    return found


def scan(path, text, keys, wrappers, uses, keys_file):
    """Adds the reads and writes of one file."""
    by_text = {key: name for name, (key, _) in keys.items()}
    objects = [APPLICATION] + [re.escape(a) for a in set(ALIAS.findall(text))]
    calls = [(m.end(), "write" if m.group("method") == "setProperty" else "read")
             for m in re.finditer(ACCESS % "|".join(objects), text)]
    for name, kind in wrappers.items():
        # A member function is called by its qualified name, a free one by
        # its own; their definitions are not calls.
        qualified = name.count("::") > 0
        pattern = re.escape(name) if qualified else r"(?<![\w.>:])(?:\w+::)?" + re.escape(name)
        for m in re.finditer(r"%s\s*\(" % pattern, text):
            if PARAMETER.match(text, m.end()):
                continue
            calls.append((m.end(), kind))
    written_at = set()
    read_at = set()
    dynamic_write = False
    for start, kind in calls:
        start = SPACE.match(text, start).end()
        argument = first_argument(text, start)
        line = line_of(text, start)
        literal = LITERAL.match(argument)
        constant = CONSTANT.fullmatch(argument)
        if literal:
            report_literal(path, line, literal.group(1), by_text, uses, keys_file)
            uses.add(kind, literal.group(1), path, line)
        elif constant:
            (written_at if kind == "write" else read_at).add(start + constant.start(1))
        elif re.fullmatch(r"[\w.]+", argument):
            dynamic_write |= kind == "write"
            # The keys of the nearest range-for over the variable.
            loops = [loop for loop in RANGE_FOR.finditer(text, 0, start) if loop.group(1) == argument.split(".")[0]]
            for loop in loops[-1:]:
                for key in re.finditer(r'"((?:\\.|[^"\\])*)"', loop.group("keys")):
                    key_line = line_of(text, loop.start("keys") + key.start())
                    report_literal(path, key_line, key.group(1), by_text, uses, keys_file)
                    uses.add(kind, key.group(1), path, key_line)
    for m in CONSTANT.finditer(text):
        name = m.group(1)
        line = line_of(text, m.start())
        if name not in keys:
            uses.faults.append("%s:%d: kwo::appkey::%s is not a constant of %s" % (path, line, name, keys_file))
            continue
        at = m.start(1)
        kind = "write" if at in written_at or (dynamic_write and at not in read_at) else "read"
        uses.add(kind, keys[name][0], path, line)


def report_literal(path, line, key, by_text, uses, keys_file):
    if path == keys_file:
        return
    name = by_text.get(key)
    hint = "kwo::appkey::%s" % name if name else "a constant of %s" % keys_file
    uses.faults.append('%s:%d: application property "%s" named by its text; use %s' % (path, line, key, hint))


def collect(root, keys_file):
    keys = read_keys(root, keys_file)
    files = [path for path in source_files(root) if path != keys_file]
    texts = {path: read(root, path) for path in files}
    wrappers = accessors(files, texts)
    uses = Uses()
    for path in files:
        scan(path, texts[path], keys, wrappers, uses, keys_file)
    return keys, uses


def covered(path, listed):
    return any(path == entry or (entry.endswith("/") and path.startswith(entry)) for entry in listed)


def check(root, map_file, keys_file):
    keys, uses = collect(root, keys_file)
    table = Map(root, map_file)
    faults = list(table.errors) + list(uses.faults)
    used = {}  # key -> where the code first uses it
    every = list(uses.writes.items()) + list(uses.reads.items())
    for (key, path), line in sorted(every, key=lambda u: (u[0][1], u[1])):
        used.setdefault(key, (path, line))
    defined = {key: (name, line) for name, (key, line) in keys.items()}
    for key, (path, line) in sorted(used.items(), key=lambda u: (u[1], u[0])):
        if key not in table.rows:
            faults.append('%s:%d: application property "%s" is not listed in %s "%s"' % (
                path, line, key, map_file, SECTION[3:]))
    for key, (number, writers, readers) in sorted(table.rows.items(), key=lambda r: r[1][0]):
        where = "%s:%d" % (map_file, number)
        if key not in used:
            faults.append('%s: "%s" is listed but no code uses it' % (where, key))
        if key not in defined:
            faults.append('%s: "%s" has no constant in %s' % (where, key, keys_file))
        for writer in writers:
            if (key, writer) not in uses.writes:
                faults.append('%s: %s is listed as a writer of "%s" but does not write it' % (where, writer, key))
        for reader in readers:
            if not any(k == key and covered(p, [reader]) for (k, p) in uses.reads):
                faults.append('%s: %s is listed as a reader of "%s" but does not read it' % (where, reader, key))
    for key, (name, line) in sorted(defined.items(), key=lambda d: d[1][1]):
        if key not in used:
            faults.append('%s:%d: the constant %s ("%s") is named by no code' % (keys_file, line, name, key))
    for (key, path), line in sorted(uses.writes.items(), key=lambda u: (u[0][1], u[1])):
        if key in table.rows and path not in table.rows[key][1]:
            faults.append('%s:%d: writes application property "%s" but is not listed as its writer' % (path, line, key))
    for (key, path), line in sorted(uses.reads.items(), key=lambda u: (u[0][1], u[1])):
        if key in table.rows and not covered(path, table.rows[key][2]):
            faults.append('%s:%d: reads application property "%s" but is not listed among its readers' % (
                path, line, key))
    return faults


def listing(root, keys_file):
    keys, uses = collect(root, keys_file)
    names = {key: name for name, (key, _) in keys.items()}
    rows = {}
    for (key, path) in uses.writes:
        rows.setdefault(key, (set(), set()))[0].add(path)
    for (key, path) in uses.reads:
        rows.setdefault(key, (set(), set()))[1].add(path)
    for key in sorted(rows, key=str.lower):
        writers, readers = rows[key]
        print("%s\t%s\t%s\t%s" % (key, names.get(key, "-"), " ".join(sorted(writers)), " ".join(sorted(readers))))
    for fault in uses.faults:
        print(fault)


def main():
    parser = check_main.arguments(__doc__)
    parser.add_argument("--map", default=MAP_FILE, help="the page with the map, below the root")
    parser.add_argument("--keys", default=KEYS_FILE, help="the constants' header, below the root")
    parser.add_argument("--list", action="store_true", help="print each key, its writers and its readers")
    args = parser.parse_args()
    if args.list:
        listing(args.root, args.keys)
        return 0
    faults = check(args.root, args.map, args.keys)
    return check_main.report(faults)


if __name__ == "__main__":
    sys.exit(main())
