#!/usr/bin/env python3
"""Checks that the client names the teacher side's classroom message codes
only by their constants: no source of client/ outside the constants header
and the registration table holds a bare code, and the table registers every
constant of the header.

    check_codes.py [--root DIR]

A bare code is a whole-number literal in code (comments and string literals
are left alone: log texts keep the numbers they print) within the codes'
ranges, 1000001 to 1000199 and 1050001 to 1050099; numbers beside them, such
as a timeout of 1000000 ms, are not codes. Exit status 0 when the client
keeps to this, 1 with one line per fault.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import check_main  # noqa: E402

CLIENT = "client"
HEADER = "client/shell/ClassroomCode.h"
TABLE = "client/shell/ClassroomCodeTable.cpp"
NAMESPACE = "ClassroomCode"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
RANGES = ((1000001, 1000199), (1050001, 1050099))

# The tokens of a C++ source that matter here, left to right: comments,
# string and character literals (raw ones too), identifiers, which may
# start a literal's prefix, and numbers, which may hold digit separators.
TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])*')
  | (?P<word>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[eEpP][+-]|[\w.'])*)
""", re.S | re.X)

CONSTANT = re.compile(r"\bconstexpr\s+int\s+(\w+)\s*=\s*(\w+)\s*;")


def integer(token):
    """The value of a whole-number literal; None for any other number."""
    text = token.replace("'", "").rstrip("uUlLzZ")
    lower = text.lower()
    try:
        if lower.startswith("0x"):
            return int(text[2:], 16)
        if lower.startswith("0b"):
            return int(text[2:], 2)
        if "." in text or "e" in lower:
            return None
        if len(text) > 1 and text.startswith("0"):
            return int(text[1:], 8)
        return int(text, 10)
    except ValueError:
        return None


def is_code(value):
    return any(low <= value <= high for low, high in RANGES)


def tokens(text):
    """(line, kind, text) of each token of a source."""
    line, last = 1, 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", last, match.start())
        last = match.start()
        yield line, match.lastgroup, match.group(0)


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def code_text(root, path):
    """A source with its comments and literals blanked, lines kept."""
    def blank(match):
        text = match.group(0)
        return text if match.lastgroup in ("word", "number") else " " + "\n" * text.count("\n")
    return TOKEN.sub(blank, read(root, path))


def constants(root):
    """name -> (value, line) of the header's constants, and its faults."""
    found, faults, seen = {}, [], {}
    text = code_text(root, HEADER)
    for match in CONSTANT.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        name, value = match.group(1), integer(match.group(2))
        if value is None or not is_code(value):
            faults.append("%s:%d: %s::%s is no classroom code" % (HEADER, line, NAMESPACE, name))
            continue
        if value in seen:
            faults.append("%s:%d: %s::%s repeats %d of %s::%s" % (
                HEADER, line, NAMESPACE, name, value, NAMESPACE, seen[value]))
        seen[value] = name
        found[name] = (value, line)
    return found, faults


def unregistered(root, found):
    """The constants that no row of the table names."""
    rows = set(re.findall(r"\w+", code_text(root, TABLE)))
    return ["%s:%d: %s::%s is not registered in %s" % (HEADER, line, NAMESPACE, name, TABLE)
            for name, (_, line) in sorted(found.items(), key=lambda item: item[1][1]) if name not in rows]


def client_sources(root):
    return check_main.source_files(root, (CLIENT,), SOURCE_SUFFIXES)


def bare_codes(root, names):
    """One fault for each bare code of a client source."""
    faults = []
    for path in client_sources(root):
        if path in (HEADER, TABLE):
            continue
        for line, kind, text in tokens(read(root, path)):
            value = integer(text) if kind == "number" else None
            if value is None or not is_code(value):
                continue
            name = names.get(value)
            faults.append("%s:%d: bare classroom code %s, %s" % (
                path, line, text, "write %s::%s" % (NAMESPACE, name) if name else "name it in " + HEADER))
    return faults


def check(root):
    if not os.path.isfile(os.path.join(root, HEADER)) or not os.path.isfile(os.path.join(root, TABLE)):
        return ["%s or %s is missing" % (HEADER, TABLE)]
    found, faults = constants(root)
    faults += unregistered(root, found)
    names = {value: name for name, (value, _) in found.items()}
    return faults + bare_codes(root, names)


def main():
    return check_main.run(__doc__, check)


if __name__ == "__main__":
    sys.exit(main())
