#!/usr/bin/env python3
"""Checks the application properties (the values the program keeps on its
application object) against their map, the section "State and its owners" of
ARCHITECTURE.md, and their names, the constants of
libs/common/AppPropertyKeys.h.

    check_properties.py [--root DIR] [--map FILE] [--keys FILE] [--list]

A property is read or written through the application object (qApp,
Q*Application::instance(), a cast of one, or a variable, parameter or member
of the same file that holds it, however initialised), through a function that
hands its `const char *` parameter on to one of those (such as
kwo::AppProperty::text), or named by its constant kwo::appkey::Name anywhere
(by Name alone in a file that says `using namespace kwo::appkey;` or `using
kwo::appkey::Name;`, by keys::Name in one that says `namespace keys =
kwo::appkey;`). The key of each access (its first argument) must be named: a
constant, or a choice between two; the parameter a reader or writer hands on;
or what a variable takes its values from (a range-for's list, or an array of
the file its range-for or its element ranges over), at the field or column the
key names, whose items there are constants. A constant given as the key of a
write, or listed where a write's key comes from, is written there; one named
elsewhere is read. The sources of client/, libs/, plugins/, external/, sdk/,
updater/ and tools/ are checked; the tests set the properties as the outside
world does and may name them by their text.

Faults: a key written in a file the map does not list as its writer, or read
in a file or folder the map does not list among its readers; a listed writer
or reader that no longer writes or reads it; a key the code uses that the map
does not list, a listed key the code no longer uses, a key without its
constant or a constant no code names; the key's text given as a literal to
the application object or to one of its readers and writers, directly or
through a list or table of keys, anywhere but in the constants' header; a key
that is not named (an expression, a QByteArray or QString, a variable of
another kind) unless a comment on the access's line, or just above it, says
why: "named at run time: <why>" (a name read from the configuration). Such an
access is no use of a listed key; the map's text tells of it. Exit status 0
when the tree agrees with its map, 1 with one line per fault.
--list prints what the code does instead: each key, its writers and readers.

Not seen, left to review: an alias of the application object made in another
file (a member of a class split over several sources, set in one of them, used
in another); the object handed to a helper as a QObject or another base; a
key handed on through two functions or a container filled at run time.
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

APPLICATION = r"(?:qApp|qGuiApp|\w*Application::instance\(\))"
# What may stand before the application object where a variable is made from
# it: casts, a dereference, brackets.
CAST = r"(?:\w+_cast\s*<[^<>;]*>\s*\(\s*|\(\s*(?:const\s+)?[\w:]+\s*(?:const\s*)?[*&]\s*\)\s*|[*(]\s*)*"
# A variable that holds the application object, made with `=`, brackets or
# braces (`app = qApp`, `*app(QCoreApplication::instance())`, `m_app{qApp}`),
# or declared as one (`QCoreApplication *app`, `QApplication &app`,
# `QApplication app(argc, argv)`).
ALIASES = (re.compile(r"\b(\w+)\s*(?:=|\(|\{)\s*" + CAST + r"(?<![\w:])" + APPLICATION + r"(?!\w)"),
           re.compile(r"\b\w*Application\s*(?:const\s*)?[*&]+\s*(?:const\s+)?(\w+)"),
           re.compile(r"\b\w*Application\s+(\w+)\s*[({]"))
# A property call on the object, through its pointer or itself, the object
# maybe in the brackets of a cast.
ACCESS = r"(?<![\w:])(?P<object>%s)(?!\w)\s*(?:\)\s*)*(?:->|\.)\s*(?P<method>setProperty|property)\s*\("
CONSTANT = r"(?:(?:\b(?:kwo\s*::\s*)?appkey%s)\s*::\s*%s)(\w+)"
# What makes the constants' bare names name them in a file: the namespace
# used, or one constant declared (`using kwo::appkey::CourseId;`).
USING = re.compile(r"\busing\s+namespace\s+(?:kwo\s*::\s*)?appkey\s*;")
USING_ONE = re.compile(r"\busing\s+(?P<constant>(?:kwo\s*::\s*)?appkey\s*::\s*(?P<name>\w+))\s*;")
# A name the file gives the namespace (`namespace keys = kwo::appkey;`).
NAMESPACE_ALIAS = re.compile(r"\bnamespace\s+(\w+)\s*=\s*(?:kwo\s*::\s*)?appkey\s*;")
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
# Where a variable key takes its values: a range-for over a braced list or a
# name, or an element of an array (`const Side &side = sides[i];`).
RANGE_FOR = re.compile(r"\bfor\s*\([^;:()]*?\b(\w+)\s*:\s*(?:\{(?P<list>[^{}]*)\}|(?P<name>\w+))\s*\)")
ELEMENT = re.compile(r"\b(\w+)\s*=\s*(?P<name>\w+)\s*\[[^\]]*\]\s*;")
# An array of the file: its name and its items; the fields of its structure
# when it is declared with it (`struct { ... } table[] = {...}`), else the
# type it is declared with.
ARRAY = (r"(?:struct\s*\w*\s*\{(?P<fields>[^{}]*)\}\s*|(?P<type>\w+)\s+)?\b%s\s*(?:\[\s*\w*\s*\]\s*)+=\s*"
         r"\{(?P<items>(?:[^{}]|\{[^{}]*\})*)\}")
STRUCT = r"\bstruct\s+%s\s*\{(?P<fields>[^{}]*)\}"
ROW = re.compile(r"\{([^{}]*)\}")
# A key: a variable, one of its fields or one column of its row.
VARIABLE_KEY = re.compile(r"(?P<variable>\w+)\s*(?:\.\s*(?P<field>\w+)|\[\s*(?P<column>\d+)\s*\])?")
# A choice between two constants.
CHOICE = r"[^?]+\?\s*(?P<first>%s)\s*:\s*(?P<second>%s)\s*"
# The comment that says why an access's key is not named.
RUNTIME_NAME = re.compile(r"//[^\n]*\bnamed at run time: *\S")


def strip_comments(text):
    """The text with its comments blanked (line breaks kept)."""
    return COMMENT_OR_LITERAL.sub(
        lambda m: ("\n" * m.group(0).count("\n")) if m.group(0)[0] == "/" else m.group(0), text)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def first_argument(text, start):
    """The first argument of a call whose parenthesis opened before start."""
    items = split_items(text, start, start + len(call_arguments(text, start)))
    return items[0][1] if items else ""


def call_arguments(text, start):
    """The text of the arguments of a call whose parenthesis opened before
    start."""
    depth = 0
    for match in TOKEN.finditer(text, start):
        token = match.group(0)
        if token in "([{":
            depth += 1
        elif token in ")]}":
            if depth == 0:
                return text[start:match.start()]
            depth -= 1
    return text[start:]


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


def access_pattern(text):
    """The property calls on the application object in a file, with the
    variables of the file that hold it."""
    aliases = {name for alias in ALIASES for name in alias.findall(text)}
    return re.compile(ACCESS % "|".join([APPLICATION] + [re.escape(a) for a in sorted(aliases)]))


def wrapper_pattern(name):
    """A call of a function by its qualified name (a member) or its own (a
    free one)."""
    qualified = name.count("::") > 0
    pattern = re.escape(name) if qualified else r"(?<![\w.>:])(?:\w+::)?" + re.escape(name)
    return re.compile(r"%s\s*\(" % pattern)


def accessors(files, texts):
    """The functions that read or write an application property named by
    their parameter: {name: kind} of those of a `const char *` parameter, and
    {path: offsets} of the calls through which they hand it on."""
    found = {}
    handing_on = {}
    for path in files:
        text = texts[path]
        access = access_pattern(text)
        for match in FUNCTION.finditer(text):
            for call in access.finditer(match.group("body")):
                start = match.start("body") + call.end()
                if first_argument(text, start) == match.group("param"):
                    kind = "write" if call.group("method") == "setProperty" else "read"
                    found[match.group("name")] = kind
                    handing_on.setdefault(path, set()).add(start)
    return found, handing_on


def split_items(text, start, end):
    """The items of a list between start and end, split at its commas outside
    brackets and strings, each as (offset, text)."""
    found = []
    depth = 0
    at = start
    for match in TOKEN.finditer(text, start, end):
        token = match.group(0)
        if token in "([{":
            depth += 1
        elif token in ")]}":
            depth -= 1
        elif token == "," and depth == 0:
            found.append((at, match.start()))
            at = match.end()
    found.append((at, end))
    items = []
    for begin, stop in found:
        item = text[begin:stop]
        if item.strip():
            items.append((begin + len(item) - len(item.lstrip()), item.strip()))
    return items


def choice_of(start, argument, constant):
    """The two keys of a choice between constants (`lecturer ? kwo::appkey::A
    : kwo::appkey::B`), each as (offset, text); None for another argument."""
    choice = re.fullmatch(CHOICE % (constant.pattern, constant.pattern), argument)
    if not choice:
        return None
    return [(start + choice.start(side), choice.group(side)) for side in ("first", "second")]


def items_of(text, start, argument):
    """The items a variable key may take, each as (offset, text): those of the
    list or array of the file the variable takes its values from (the nearest
    range-for or element before start), at the field or column the key names;
    None when the key comes from elsewhere."""
    key = VARIABLE_KEY.fullmatch(argument)
    if not key:
        return None
    bindings = [(b.start(), b) for pattern in (RANGE_FOR, ELEMENT) for b in pattern.finditer(text, 0, start)
                if b.group(1) == key.group("variable")]
    if not bindings:
        return None
    binding = max(bindings, key=lambda b: b[0])[1]
    # A variable given another value, or made again, after it.
    again = r"(?<![\w.>])%s\s*(?:=(?!=)|\{)|[\w>*&]\s*\b%s\s*\(" % ((re.escape(key.group("variable")),) * 2)
    if re.search(again, text[binding.end():start]):
        return None
    if "list" in binding.re.groupindex and binding.group("list") is not None:
        plain = key.group("field") is None and key.group("column") is None
        return split_items(text, binding.start("list"), binding.end("list")) if plain else None
    array = re.search(ARRAY % re.escape(binding.group("name")), text)
    if not array:
        return None
    rows = list(ROW.finditer(text, array.start("items"), array.end("items")))
    if key.group("field") is None and key.group("column") is None:
        return None if rows else split_items(text, array.start("items"), array.end("items"))
    if key.group("column") is not None:
        index = int(key.group("column"))
    else:
        fields = array.group("fields")
        if fields is None and array.group("type"):
            declared = re.search(STRUCT % re.escape(array.group("type")), text)
            fields = declared.group("fields") if declared else None
        names = [re.findall(r"\w+", declared)[-1] for declared in re.split(r"[;,]", fields or "")
                 if re.search(r"\w", declared)]
        if key.group("field") not in names:
            return None
        index = names.index(key.group("field"))
    found = []
    for row in rows:
        cells = split_items(text, row.start(1), row.end(1))
        if index >= len(cells):
            return None
        found.append(cells[index])
    return found or None


def says_why(raw_lines, line):
    """Whether the access's line, or the comment just above it, says why its
    key is not named."""
    if RUNTIME_NAME.search(raw_lines[line - 1]):
        return True
    above = line - 2
    while above >= 0 and raw_lines[above].lstrip().startswith("//"):
        if RUNTIME_NAME.search(raw_lines[above]):
            return True
        above -= 1
    return False


def scan(path, text, raw, keys, wrappers, handing_on, uses, keys_file):
    """Adds the reads and writes of one file."""
    by_text = {key: name for name, (key, _) in keys.items()}
    # A constant by its namespace or a name the file gives it, or by its bare
    # name where the file uses the namespace or declares that constant.
    aliases = "".join(r"|(?<![\w:])%s\b" % name for name in sorted(set(NAMESPACE_ALIAS.findall(text))))
    declarations = {m.start("constant"): m.group("name") for m in USING_ONE.finditer(text)}
    declared = list(keys) if USING.search(text) else sorted(set(declarations.values()))
    bare = r"|(?<![\w.>:\"])(?=(?:%s)\b)" % "|".join(declared) if declared else ""
    constant = re.compile(CONSTANT % (aliases, bare))
    raw_lines = raw.split("\n")
    calls = [(m.end(), "write" if m.group("method") == "setProperty" else "read")
             for m in access_pattern(text).finditer(text)]
    for name, kind in wrappers.items():
        for m in wrapper_pattern(name).finditer(text):
            # Their definitions are not calls.
            if not PARAMETER.match(text, m.end()):
                calls.append((m.end(), kind))
    written_at = set()
    read_at = set()
    for start, kind in calls:
        if start in handing_on:
            continue
        start = SPACE.match(text, start).end()
        argument = first_argument(text, start)
        line = line_of(text, start)
        items = [(start, argument)]
        if not LITERAL.match(argument) and not constant.fullmatch(argument):
            items = choice_of(start, argument, constant) or items_of(text, start, argument)
        if items is None:
            if not says_why(raw_lines, line):
                uses.faults.append("%s:%d: application property named by %s, not by a constant of %s (or say why "
                                   "on its line: // named at run time: ...)" % (
                                       path, line, " ".join(argument.split()), keys_file))
            continue
        for at, item in items:
            literal = LITERAL.match(item)
            named = constant.fullmatch(item)
            item_line = line_of(text, at)
            if literal:
                hint = "kwo::appkey::" + by_text[literal.group(1)] if literal.group(1) in by_text else None
                uses.faults.append('%s:%d: application property "%s" named by its text; use %s' % (
                    path, item_line, literal.group(1), hint or "a constant of " + keys_file))
                uses.add(kind, literal.group(1), path, item_line)
            elif named:
                (written_at if kind == "write" else read_at).add(at + named.start(1))
            elif not says_why(raw_lines, line):
                uses.faults.append("%s:%d: application property named by %s, not by a constant of %s" % (
                    path, item_line, " ".join(item.split()), keys_file))
    for m in constant.finditer(text):
        name = m.group(1)
        line = line_of(text, m.start())
        if name not in keys:
            uses.faults.append("%s:%d: kwo::appkey::%s is not a constant of %s" % (path, line, name, keys_file))
            continue
        if m.start() in declarations:
            continue  # it declares the bare name; its uses read or write the key
        kind = "write" if m.start(1) in written_at else "read"
        uses.add(kind, keys[name][0], path, line)


def collect(root, keys_file):
    keys = read_keys(root, keys_file)
    files = [path for path in check_main.source_files(root, TREES, SOURCE_SUFFIXES) if path != keys_file]
    raws = {}
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            raws[path] = f.read()
    texts = {path: strip_comments(raw) for path, raw in raws.items()}
    functions, handing_on = accessors(files, texts)
    uses = Uses()
    for path in files:
        scan(path, texts[path], raws[path], keys, functions, handing_on.get(path, set()), uses, keys_file)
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
    return check_main.report(check(args.root, args.map, args.keys))


if __name__ == "__main__":
    sys.exit(main())
