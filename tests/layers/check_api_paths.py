#!/usr/bin/env python3
"""Checks that the client names the paths of the school API in one place: its
table of requests (client/services/KWOSchoolApi.h). Any other source of
client/ that holds a string literal that is a school API path, or a piece of
one, is reported with its file and line.

    check_api_paths.py [--root DIR] [--table FILE]

A literal counts when it is a path (names joined by "/", at least two, a "/"
allowed at either end) and
  - starts with a root of the table's paths ("tav/...", "surrogates/..."),
  - or has a segment of the school's learning service ("learning",
    "studentWin") or starts with "user/" or "live/", as the lesson API does,
  - or is a run of whole segments of one of the table's paths (a piece that
    a caller would join to a base: "user/live/init", "ranking/count").
Comments are left out. The table itself is read for its paths; a path
written twice in it is a fault too. Exit status 0 when no literal is out of
place, 1 with one line per fault.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # the module below leaves no cache in the source tree
from check_codes import TOKEN, client_sources, read, tokens  # noqa: E402
import check_main  # noqa: E402

TABLE = "client/services/KWOSchoolApi.h"

# A row of the table: {Request, "path", ...
ROW = re.compile(r'\{\s*[A-Za-z_]\w*\s*,\s*"([^"\\\n]*)"')
PATH = re.compile(r"/?[A-Za-z_][\w-]*(?:/[A-Za-z_][\w-]*)+/?")
SERVICE_SEGMENTS = ("learning", "studentWin")
LESSON_ROOTS = ("user", "live")


def without_comments(text):
    """A source with its comments blanked, lines kept."""
    return TOKEN.sub(lambda m: "\n" * m.group(0).count("\n") if m.lastgroup == "comment" else m.group(0), text)


def segments(path):
    return path.strip("/").split("/")


class Table:
    """The paths of the table: their first segments and every run of two or
    more whole segments of them."""

    def __init__(self, root, table):
        self.paths = []
        self.errors = []
        try:
            text = without_comments(read(root, table))
        except OSError as error:
            self.errors.append("%s: the table cannot be read (%s)" % (table, error.strerror))
            return
        seen = {}
        for match in ROW.finditer(text):
            path = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            key = path.strip("/")
            if key in seen:
                self.errors.append("%s:%d: %s is in the table twice (first on line %d)" % (table, line, path, seen[key]))
            seen.setdefault(key, line)
            self.paths.append(path)
        if not self.paths:
            self.errors.append("%s: the table holds no path" % table)
        self.roots = {segments(path)[0] for path in self.paths}
        self.pieces = set()
        for path in self.paths:
            parts = segments(path)
            for start in range(len(parts)):
                for end in range(start + 2, len(parts) + 1):
                    self.pieces.add(tuple(parts[start:end]))

    def is_api_path(self, text):
        if not PATH.fullmatch(text):
            return False
        parts = segments(text)
        return (parts[0] in self.roots or parts[0] in LESSON_ROOTS
                or any(part in SERVICE_SEGMENTS for part in parts) or tuple(parts) in self.pieces)


def literals(root, path):
    """(line, text) of each string literal of a file, raw ones too."""
    for line, kind, text in tokens(read(root, path)):
        if kind == "string":
            yield line, text[text.index('"') + 1:-1]
        elif kind == "raw":
            yield line, text[text.index("(") + 1:text.rindex(")")]


def check(root, table_path):
    table = Table(root, table_path)
    faults = list(table.errors)
    if not table.paths:
        return faults
    for path in client_sources(root):
        if path == table_path:
            continue
        for line, text in literals(root, path):
            if table.is_api_path(text):
                faults.append('%s:%d: school API path "%s" outside %s' % (path, line, text, table_path))
    return faults


def main():
    parser = check_main.arguments(__doc__)
    parser.add_argument("--table", default=TABLE, help="the table of requests, below the root")
    args = parser.parse_args()
    faults = check(args.root, args.table)
    return check_main.report(faults)


if __name__ == "__main__":
    sys.exit(main())
