#!/usr/bin/env python3
"""Checks that no code number of the teacher side's classroom messages is
written outside their list (KWO_CLASSROOM_CODES in
libs/common/ClassroomCode.h), that no number is cast into the enum
ClassroomCode but by the list's table, and that the SDK's chat message type
is written only where it is named.

    check_codes.py [--root DIR]

The rest is held by the compiler: the list makes the enum ClassroomCode, the
registration table, the reading of a message's number and what the lesson's
recordings do with each code, so a code is registered once it is listed; a
value listed twice does not build (the switches of ClassroomCodeTable.h); an
entry without its recordings' uses does not build (the list's macro takes
three columns); a code without its case in the switches that take every code
(the live window's, the replay window's, the replay marker's kind) does not
build (-Wswitch-enum as an error); and an enum class takes no arithmetic
(tests/libs/common/classroom_code_build_test.py shows them). What no type
can hold is left here: C++ converts any whole number into any enumeration
by a cast, and a number is a number wherever it is written.

Every source of a folder that may include the list (its own folder and those
above it in tests/layers/layers.txt: the client, and below it libs/pendra,
external/playback, the SDK's upper libraries and the bridge) is read:
  - a code number, a whole-number literal in code (1000101, 1'000'101,
    0xF4245, 1000101L) or seven digits in a string or character literal,
    logs' included: in client/ any of 1000001 to 1099999 (the codes of today
    and any new one), elsewhere a listed code; a negative number is none;
  - a listed code made by arithmetic on literals (1000000 + 6,
    1000 * 1000 + 6, (1000000 | 5));
  - a cast into the enum (static_cast<ClassroomCode>(n), ClassroomCode(n),
    ClassroomCode{n}, (ClassroomCode)n) outside the list and its table: a
    number becomes a code through ClassroomCodeTable::fromNumber only.
Comments are left alone. The check does not see
  - a code not yet listed made by arithmetic (1000000 + 150), or made on the
    enum through a cast out of it (static_cast<int>(ClassroomCode::VoteStart)
    + 1);
  - a code put together at run time (QString::number(1000) + "101") or read
    from a file, a resource or a setting;
  - files other than C and C++ sources (.ui, .qml, .json, .qss);
  - the folders below the list (the tools, sdk/rycommon, the media stand-ins),
    which cannot include it: tools/demo-teacher keeps its own.

The chat message type (2020201) is named once, in include/rysignal/RySignalTypes.h; no source of
the folders that may include that header (those above its own in
tests/layers/layers.txt, and its own) holds the number elsewhere, in code or
in a string. The folders below it (the replay player, the tools) cannot
include the SDK and keep their own.

Exit status 0 when the tree keeps to this, 1 with one line per fault.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import check_main  # noqa: E402
from check_layers import LayerOrder, TREES  # noqa: E402

CLIENT = "client/"
HEADER = "libs/common/ClassroomCode.h"
TABLE = "libs/common/ClassroomCodeTable.h"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
CODES = (1000001, 1099999)
# An entry of the list: X(Name, value, uses).
ENTRY = re.compile(r"\bX\(\s*(\w+)\s*,\s*(\w+)\s*,[^()]*\)")

CHAT_TYPE = 2020201
CHAT_HEADER = "include/rysignal/RySignalTypes.h"
CHAT_NAME = "RY_SIGNAL_CHAT_MESSAGE_TYPE"
LAYERS = "tests/layers/layers.txt"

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
LITERALS = ("raw", "string", "char")
# A number of seven digits written in a text.
TEXT_NUMBER = re.compile(r"(?<![\d.])\d{7}(?![\d.])")
# A whole number in code, for arithmetic on literals.
NUMBER = r"(?<![\w.'])(?:0[xX][0-9a-fA-F']+|\d[\d']*)[uUlLzZ]*(?![\w.'])"
# Literals joined by arithmetic, in code whose comments and literals are blanked.
ARITHMETIC = re.compile(r"\(*\s*{0}(?:\s*\)*\s*(?:<<|>>|[-+*/%|&^])\s*\(*\s*{0})+\s*\)*".format(NUMBER))
# A cast into the enum of the codes.
CAST = re.compile(r"\b(?:static|reinterpret)_cast\s*<\s*(?:const\s+)?(?:::\s*)?ClassroomCode\s*>"
                  r"|(?<![\w:<])\s*\bClassroomCode\s*[({]"
                  r"|\(\s*(?:const\s+)?(?:::\s*)?ClassroomCode\s*\)\s*[\w(]")
# The start of a log statement of Qt's.
LOG = re.compile(r"\bq(?:C)?(?:Debug|Info|Warning|Critical|Fatal)\s*\(")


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
    return CODES[0] <= value <= CODES[1]


def spans(text):
    """(line, kind, text, start, end) of each token of a source."""
    line, last = 1, 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", last, match.start())
        last = match.start()
        yield line, match.lastgroup, match.group(0), match.start(), match.end()


def tokens(text):
    """(line, kind, text) of each token of a source."""
    for line, kind, token, _, _ in spans(text):
        yield line, kind, token


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def blanked(text):
    """A source with its comments and literals blanked, each character kept
    in its place."""
    def blank(match):
        token = match.group(0)
        return token if match.lastgroup in ("word", "number") else re.sub(r"[^\n]", " ", token)
    return TOKEN.sub(blank, text)


def code_text(root, path):
    """A source with its comments and literals blanked, lines kept."""
    return blanked(read(root, path))


# Two helpers of the token kind that check_api_paths.py imports.


def in_log(code, start):
    """Whether the literal at start is part of a log statement: one that
    calls Qt's log before it."""
    begin = max(code.rfind(c, 0, start) for c in ";{}") + 1
    return LOG.search(code, begin, start) is not None


def unwrapped(code, start, end, calls=None):
    """The span of an operand with the parentheses around it, (((X))) being
    X, and the calls around it whose name the pattern calls matches at the
    end of a text; another call's parentheses, f(X), are not the
    operand's."""
    while True:
        before = code[:start].rstrip()
        after = code[end:].lstrip()
        if not before.endswith("(") or not after.startswith(")"):
            return start, end
        head = before[:-1].rstrip()
        call = calls.search(head) if calls else None
        if call:
            start = call.start()
        elif re.search(r"[\w>\]]$", head):
            return start, end
        else:
            start = len(before) - 1
        end = len(code) - len(after) + 1


def listed(root):
    """value -> name of the list's entries."""
    return {integer(value): name for name, value in ENTRY.findall(code_text(root, HEADER))}


def fix(names, value):
    name = names.get(value)
    return "write ClassroomCode::%s" % name if name else "list it in " + HEADER


def negative(code, start):
    """Whether the number at start has a minus sign of its own: a minus that
    follows no operand."""
    before = code[:start].rstrip()
    return before.endswith("-") and not re.search(r"[\w)\]]$", before[:-1].rstrip())


def arithmetic_value(expression):
    """The value of literals joined by arithmetic; None where it cannot be
    read (unbalanced brackets, a division by zero, a number that is none)."""
    def literal(match):
        value = integer(match.group(0))
        if value is None:
            raise ValueError(match.group(0))
        return str(value)
    text = expression.strip()
    while text.startswith("(") and text.count("(") > text.count(")"):
        text = text[1:].lstrip()
    while text.endswith(")") and text.count(")") > text.count("("):
        text = text[:-1].rstrip()
    try:
        python = re.sub(NUMBER, literal, text).replace("/", "//")
        return eval(python, {"__builtins__": {}}, {})  # only numbers, operators and brackets
    except (ArithmeticError, SyntaxError, ValueError):
        return None


def code_numbers(root, names):
    """One fault for each code number, or cast into the enum, of a source
    that may include the list, but the list and its table."""
    faults = []
    order = LayerOrder(os.path.join(root, LAYERS))
    home = order.folder_of(HEADER)
    for path in check_main.source_files(root, TREES + ("include",), SOURCE_SUFFIXES):
        folder = order.folder_of(path)
        if path in (HEADER, TABLE) or not hasattr(folder, "rank"):
            continue
        if folder.name != home.name and folder.rank() <= home.rank():
            continue
        text = read(root, path)
        code = blanked(text)

        def code_like(value):
            return is_code(value) if path.startswith(CLIENT) else value in names

        for line, kind, token, start, _ in spans(text):
            if kind == "number":
                value = integer(token)
                if value is not None and code_like(value) and not negative(code, start):
                    faults.append("%s:%d: classroom code %s, %s" % (path, line, token, fix(names, value)))
            elif kind in LITERALS:
                for number in TEXT_NUMBER.findall(token):
                    if code_like(int(number)):
                        faults.append("%s:%d: classroom code %s in a text, %s" % (path, line, number,
                                                                                  fix(names, int(number))))
        for match in ARITHMETIC.finditer(code):
            value = arithmetic_value(match.group(0))
            if value in names:
                faults.append("%s:%d: classroom code %s made of %s, %s" % (
                    path, line_at(code, match.start()), value, " ".join(match.group(0).split()), fix(names, value)))
        for match in CAST.finditer(code):
            faults.append("%s:%d: a number cast into ClassroomCode, read it with ClassroomCodeTable::fromNumber" % (
                path, line_at(code, match.start())))
    return sorted(set(faults), key=faults.index)


def line_at(text, offset):
    return text.count("\n", 0, offset) + 1


def chat_type(root):
    """The chat type written outside its header, where that can be included."""
    layers = os.path.join(root, LAYERS)
    if not os.path.isfile(os.path.join(root, CHAT_HEADER)) or not os.path.isfile(layers):
        return ["%s or %s is missing" % (CHAT_HEADER, LAYERS)]
    order = LayerOrder(layers)
    named = re.search(r"\b%s\s*=\s*%d\s*;" % (CHAT_NAME, CHAT_TYPE), code_text(root, CHAT_HEADER))
    faults = [] if named else ["%s: names no %s = %d" % (CHAT_HEADER, CHAT_NAME, CHAT_TYPE)]
    home = order.folder_of(CHAT_HEADER)
    paths = check_main.source_files(root, TREES + ("include",), SOURCE_SUFFIXES)
    for path in paths:
        folder = order.folder_of(path)
        if path == CHAT_HEADER or not hasattr(folder, "rank"):
            continue
        if folder.name != home.name and folder.rank() <= home.rank():
            continue
        for line, kind, token in tokens(read(root, path)):
            number = integer(token) if kind == "number" else None
            if number == CHAT_TYPE or (kind in LITERALS and str(CHAT_TYPE) in TEXT_NUMBER.findall(token)):
                faults.append("%s:%d: chat message type %d, write RYL::%s (%s)" % (
                    path, line, CHAT_TYPE, CHAT_NAME, CHAT_HEADER))
    return faults


def check(root):
    if not os.path.isfile(os.path.join(root, HEADER)):
        return [HEADER + " is missing"]
    if not os.path.isfile(os.path.join(root, LAYERS)):
        return [LAYERS + " is missing"]
    return code_numbers(root, listed(root)) + chat_type(root)


def main():
    return check_main.run(__doc__, check)


if __name__ == "__main__":
    sys.exit(main())
