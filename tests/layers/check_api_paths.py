#!/usr/bin/env python3
"""Checks that the school API's paths are named in one place each: the
client's in its table of requests (client/services/KWOSchoolApi.h), those the
libraries below the client send to themselves in theirs
(libs/common/SchoolApiPaths.h). Any other source of client/ or libs/ that
holds a school API path, or a piece of one, or derives a path from a table's
by changing it, is reported with its file and line.

    check_api_paths.py [--root DIR] [--table FILE] [--libs-table FILE]

A string literal counts when the path in it (the literal itself; a URL's
path; what follows a "%1" placeholder for a host; in each case without a
query or fragment) is a path (names joined by "/", at least two, a "/"
allowed at either end) and
  - has a segment of the school's learning service ("learning",
    "studentWin"),
  - or, in client/, starts with a root of the tables' paths ("tav/...",
    "surrogates/...") or with "user/" or "live/", as the lesson API does,
    or is a run of whole segments of one of the tables' paths (a piece that
    a caller would join to a base: "user/live/init", "ranking/count"), or
    holds two segments that follow each other in one of the tables' paths
    (a new path beside them: "live/group/newThing"),
  - or, in libs/, holds two segments that follow each other in a path of the
    learning service ("user/live/newThing"); the paths of the school's other
    services (libs/login's passport, admin and teaching hosts, libs/network's
    storage host) stay in the library's own files.
So does a list of two or more literals separated by commas (segments to be
joined with "/") whose joined path starts with a root of the tables (in
client/) or holds two segments that follow each other in one of their paths
(in libs/, one of the learning service's).
A path is derived from a table's when the value of a table's accessor
(KWOSchoolApi::path(), relative(), replyPath(); a name of the libraries'
table), or of a name given one, has text added after it (`+ "/v2"`, `+=`) or
is changed by a QString call (replace, append, insert, remove, chop, left,
mid, right, section, arg); a host before it (`host + path`) and a log
statement (Qt's qDebug() and its kind) are left alone.
Comments are left out; a path written twice in the tables is a fault too.
Exit status 0 when nothing is out of place, 1 with one line per fault.

Not seen, left to review: a path joined from a QStringList with `<<` or from
segments held in names; a table's path changed in a function it is given to.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # the module below leaves no cache in the source tree
from check_codes import TOKEN, blanked, in_log, read, spans, unwrapped  # noqa: E402
import check_main  # noqa: E402

TABLE = "client/services/KWOSchoolApi.h"
LIBS_TABLE = "libs/common/SchoolApiPaths.h"
TREES = ("client", "libs")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")

# A row of the client's table: {Request, "path", ...
ROW = re.compile(r'\{\s*[A-Za-z_]\w*\s*,\s*"([^"\\\n]*)"')
# A constant of the libraries' table: constexpr const char *Name = "path";
NAMED = re.compile(r'\bconstexpr\s+(?:const\s+)?char\s*(?:const\s*)?\*?\s*(\w+)\s*(?:\[\s*\])?\s*=\s*"([^"\\\n]*)"')
PATH = re.compile(r"/?[A-Za-z_][\w-]*(?:/[A-Za-z_][\w-]*)+/?")
SERVICE_SEGMENTS = ("learning", "studentWin")
LESSON_ROOTS = ("user", "live")
# A URL's scheme and host, and a placeholder for a host.
URL_HOST = re.compile(r"^[A-Za-z][\w+.-]*://[^/?#]*")
HOST_PLACEHOLDER = re.compile(r"^%\d+")
# What may stand between two literals of a list: a comma, and the closing
# and opening of a wrapper (QStringLiteral("a"), QStringLiteral("b")).
LIST_GAP = re.compile(r"\s*\)?\s*,\s*(?:[A-Za-z_][\w:]*\s*\()?\s*")
# The accessors of the client's table whose value is a path.
ACCESSOR = re.compile(r"\bKWOSchoolApi\s*::\s*(?:path|relative|replyPath)\s*\(")
# A name given a table's path in its declaration.
HOLDER = re.compile(r"\b(\w+)\s*(?:\[\s*\])?\s*=\s*[^;{}=]*?$")
# Wrappers that keep a path a path: QString(path), QLatin1String(path).
WRAPPERS = re.compile(r"\b(?:QString|QLatin1String|QStringLiteral|QByteArray|QStringView|QUrl|std\s*::\s*string)$")
CHANGE = re.compile(r"^\s*(?:\+(?!\+)|\.\s*(?:replace|append|insert|remove|chop|chopped|left|mid|right|section|arg)"
                    r"\s*\()")


def without_comments(text):
    """A source with its comments blanked, lines kept."""
    return TOKEN.sub(lambda m: "\n" * m.group(0).count("\n") if m.lastgroup == "comment" else m.group(0), text)


def segments(path):
    return path.strip("/").split("/")


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


class Tables:
    """The paths of the tables: their first segments, every run of two or
    more whole segments of them, and every pair of segments that follow each
    other; the names of the libraries' table."""

    def __init__(self, root, table, libs_table):
        self.paths = []
        self.names = []
        self.errors = []
        seen = {}
        for path, pattern, group in ((table, ROW, 1), (libs_table, NAMED, 2)):
            try:
                text = without_comments(read(root, path))
            except OSError as error:
                self.errors.append("%s: the table cannot be read (%s)" % (path, error.strerror))
                continue
            found = False
            for match in pattern.finditer(text):
                found = True
                value = match.group(group)
                where = (path, line_of(text, match.start()))
                key = value.strip("/")
                if key in seen:
                    self.errors.append("%s:%d: %s is in the tables twice (first at %s:%d)" % (
                        where + (value,) + seen[key]))
                seen.setdefault(key, where)
                self.paths.append(value)
                if pattern is NAMED:
                    self.names.append(match.group(1))
            if not found:
                self.errors.append("%s: the table holds no path" % path)
        self.roots = {segments(path)[0] for path in self.paths}
        self.pieces = set()
        self.service_pairs = set()
        for path in self.paths:
            parts = segments(path)
            for start in range(len(parts)):
                for end in range(start + 2, len(parts) + 1):
                    self.pieces.add(tuple(parts[start:end]))
            if any(part in SERVICE_SEGMENTS for part in parts):
                self.service_pairs.update(zip(parts, parts[1:]))

    def neighbours(self, parts, pairs=None):
        return any(pair in (self.pieces if pairs is None else pairs) for pair in zip(parts, parts[1:]))

    def is_api_path(self, text, library=False):
        """Whether a literal's path is a school API path: for a library,
        one of the school's learning service (the libraries talk to other
        services of the school too, under the same roots)."""
        if not PATH.fullmatch(text):
            return False
        parts = segments(text)
        if any(part in SERVICE_SEGMENTS for part in parts):
            return True
        if library:
            return self.neighbours(parts, self.service_pairs)
        return (parts[0] in self.roots or parts[0] in LESSON_ROOTS or tuple(parts) in self.pieces
                or self.neighbours(parts))

    def is_joined_path(self, parts, library=False):
        path = "/".join(parts)
        if PATH.fullmatch(path) is None:
            return False
        if library:
            return self.neighbours(parts, self.service_pairs)
        return parts[0] in self.roots or self.neighbours(parts)


def path_in(text):
    """The path a literal holds: after a URL's scheme and host or a host's
    placeholder, before a query or fragment."""
    text = URL_HOST.sub("", text, count=1)
    text = HOST_PLACEHOLDER.sub("", text, count=1)
    return re.split(r"[?#]", text, maxsplit=1)[0]


def literal_text(kind, token):
    if kind == "raw":
        return token[token.index("(") + 1:token.rindex(")")]
    return token[token.index(token[-1]) + 1:-1]


def literals(text):
    """(line, start, end, text) of each string literal of a source, raw ones
    too."""
    for line, kind, token, start, end in spans(text):
        if kind in ("string", "raw"):
            yield line, start, end, literal_text(kind, token)


def lists(text, code, found):
    """(line, parts) of each list of two or more literals that are not paths
    themselves, as it would be joined."""
    run = []
    for item in list(found) + [None]:
        if item and run and LIST_GAP.fullmatch(code[run[-1][2]:item[1]]):
            run.append(item)
            continue
        if len(run) > 1:
            yield run[0][0], [part for _, _, _, value in run for part in segments(value) if part]
        run = [item] if item else []


def accessor_end(code, match):
    """The end of an accessor's call: after the parenthesis that closes it."""
    depth = 0
    for index in range(match.end() - 1, len(code)):
        depth += {"(": 1, ")": -1}.get(code[index], 0)
        if depth == 0:
            return index + 1
    return len(code)


def path_values(code, names):
    """(start, end) of each table path's value of a source: a call of an
    accessor or a name of the libraries' table or one given a path."""
    for match in ACCESSOR.finditer(code):
        yield match.start(), accessor_end(code, match)
    if names:
        for match in re.finditer(r"(?<![\w.>])(?:(?:\w+\s*::\s*)*)(?:%s)\b" % "|".join(sorted(names)), code):
            yield match.start(), match.end()


def holders(root, paths, tables):
    """The names given a table's path: name = ...accessor(...), or name =
    ...a name of the libraries' table."""
    names = set(tables.names)
    for path in paths:
        code = blanked(read(root, path))
        for start, _ in path_values(code, tables.names):
            declaration = HOLDER.search(code, max(code.rfind(c, 0, start) for c in ";{}") + 1, start)
            if declaration:
                names.add(declaration.group(1))
    return names


def derived(path, code, names):
    """The places of a source that change a table's path."""
    faults = []
    for start, end in sorted(set(path_values(code, names))):
        start, end = unwrapped(code, start, end, WRAPPERS)
        if CHANGE.match(code[end:end + 16]) and not in_log(code, start):
            faults.append("%s:%d: school API path derived from a table's (%s), add a row instead" % (
                path, line_of(code, start), " ".join(code[start:end].split())))
    return faults


def check(root, table_path, libs_table_path):
    tables = Tables(root, table_path, libs_table_path)
    faults = list(tables.errors)
    if not tables.paths:
        return faults
    sources = [path for path in check_main.source_files(root, TREES, SOURCE_SUFFIXES)
               if path not in (table_path, libs_table_path)]
    names = holders(root, sources, tables)
    where = "outside %s and %s" % (table_path, libs_table_path)
    for path in sources:
        text = read(root, path)
        code = blanked(text)
        library = path.startswith("libs/")
        found = []
        for line, start, end, value in literals(text):
            if tables.is_api_path(path_in(value), library):
                faults.append('%s:%d: school API path "%s" %s' % (path, line, value, where))
            else:
                found.append((line, start, end, value))
        for line, parts in lists(text, code, found):
            if tables.is_joined_path(parts, library):
                faults.append('%s:%d: school API path "%s" joined from a list %s' % (
                    path, line, "/".join(parts), where))
        faults += derived(path, code, names)
    return faults


def main():
    parser = check_main.arguments(__doc__)
    parser.add_argument("--table", default=TABLE, help="the client's table of requests, below the root")
    parser.add_argument("--libs-table", default=LIBS_TABLE, help="the libraries' table of paths, below the root")
    args = parser.parse_args()
    return check_main.report(check(args.root, args.table, args.libs_table))


if __name__ == "__main__":
    sys.exit(main())
