#!/usr/bin/env python3
"""Checks that the client names the teacher side's classroom message codes
only by their constants: no source of client/ outside the constants header
and the registration table holds a bare code or builds one by arithmetic, and
the table registers every constant of the header. Checks too that the SDK's
chat message type is written only where it is named.

    check_codes.py [--root DIR]

The codes are the numbers 10xxxxx (1000001 to 1000199 and 1050001 to 1050099
today; any other number of 1000001 to 1099999 is taken for a new one). A
bare code is
  - a whole-number literal in code that is a code, or a million (1000000)
    that is added to or taken from (the base of a code); a million on its
    own is a bound or a time, not a code;
  - a code written in a string literal ("1000101", a JSON text), unless the
    literal is part of a log statement (qDebug() << "code: == 1000105");
  - arithmetic on a code constant (ClassroomCode::VoteStart + 1,
    code - ClassroomCode::LecturerClassOn): + - * / % & | ^ ~ on either side
    of the constant, by its qualified name, a namespace alias, or a bare name
    after a using directive or declaration.
Comments are left alone.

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

CLIENT = "client"
HEADER = "client/shell/ClassroomCode.h"
TABLE = "client/shell/ClassroomCodeTable.cpp"
NAMESPACE = "ClassroomCode"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
# Every code is a number 10xxxxx; a million is one only as the base of a sum.
CODES = (1000001, 1099999)
MILLION = 1000000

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

CONSTANT = re.compile(r"\bconstexpr\s+int\s+(\w+)\s*=\s*(\w+)\s*;")
# A number of seven digits written in a text.
TEXT_NUMBER = re.compile(r"(?<![\d.])\d{7}(?![\d.])")
# The start of a log statement of Qt's.
LOG = re.compile(r"\bq(?:C)?(?:Debug|Info|Warning|Critical|Fatal)\s*\(")
# The operators of arithmetic as the text before an operand ends with them,
# and as the text after one starts with them; && || << >> -> ++ -- and the
# comparisons are none.
OPERATOR_BEFORE = re.compile(r"(?:(?<![-+&|<>=!*/%^])(?:[-+*/%^~]|(?<=[\w)\]\s])&|(?<=[\w)\]\s])\|)"
                             r"|[-+*/%&|^]=)\s*$")
OPERATOR_AFTER = re.compile(r"^\s*(?:[-+*/%^](?![-+>])|&(?!&)|\|(?!\|))")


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


def in_sum(code, start, end):
    """Whether the operand at start..end is added or taken: a + or - beside
    it, and no * / % that binds it first."""
    before = code[:start].rstrip()[-2:]
    after = code[end:].lstrip()[:2]
    ops = (before[-1:], after[:1])
    if "+" not in ops and "-" not in ops or any(op in "*/%" for op in ops if op):
        return False
    return before not in ("++", "--") and after not in ("++", "--", "->")


def in_log(code, start):
    """Whether the literal at start is part of a log statement: one that
    calls Qt's log before it."""
    begin = max(code.rfind(c, 0, start) for c in ";{}") + 1
    return LOG.search(code, begin, start) is not None


def fix(names, value):
    name = names.get(value)
    return "write %s::%s" % (NAMESPACE, name) if name else "name it in " + HEADER


def bare_numbers(path, text, code, names):
    """The bare codes of a source: in its numbers and in its texts."""
    faults = []
    for line, kind, token, start, end in spans(text):
        if kind == "number":
            value = integer(token)
            if value is None:
                continue
            if value == MILLION and in_sum(code, start, end):
                faults.append("%s:%d: classroom code built on %s, %s" % (path, line, token, "name it in " + HEADER))
            elif is_code(value):
                faults.append("%s:%d: bare classroom code %s, %s" % (path, line, token, fix(names, value)))
        elif kind in LITERALS and not in_log(code, start):
            for number in TEXT_NUMBER.findall(token):
                if is_code(int(number)):
                    faults.append("%s:%d: classroom code %s in a text, %s" % (path, line, number,
                                                                              fix(names, int(number))))
    return faults


def code_names(code, names):
    """A pattern of the ways a source may name a code constant: qualified by
    the namespace or an alias of it, and bare when a using directive or
    declaration brings it in."""
    qualifiers = [NAMESPACE] + re.findall(r"\bnamespace\s+(\w+)\s*=\s*(?:::)?%s\s*;" % NAMESPACE, code)
    bare = set(re.findall(r"\busing\s+(?:::)?%s\s*::\s*(\w+)\s*;" % NAMESPACE, code))
    if re.search(r"\busing\s+namespace\s+(?:::)?(?:%s)\s*;" % "|".join(qualifiers), code):
        bare = set(names)
    alternatives = [r"(?<![\w:])(?:::)?(?:%s)\s*::\s*(?P<qualified>\w+)\b" % "|".join(qualifiers)]
    if bare:
        alternatives.append(r"(?<![\w:.>])(?P<bare>%s)\b" % "|".join(sorted(bare)))
    return re.compile("|".join(alternatives))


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


def arithmetic(path, text, code, names):
    """Arithmetic on a code constant."""
    faults = []
    for match in code_names(code, names).finditer(code):
        name = match.group("qualified") or match.group("bare")
        if name not in names:
            continue
        start, end = unwrapped(code, match.start(), match.end())
        if OPERATOR_BEFORE.search(code, 0, start) or OPERATOR_AFTER.match(code[end:end + 3]):
            line = code.count("\n", 0, match.start()) + 1
            faults.append("%s:%d: arithmetic on %s::%s, name the code it means in %s" % (
                path, line, NAMESPACE, name, HEADER))
    return faults


def bare_codes(root, constant_names):
    """One fault for each bare code of a client source."""
    names = {value: name for name, (value, _) in constant_names.items()}
    faults = []
    for path in client_sources(root):
        text = read(root, path)
        code = blanked(text)
        if path not in (HEADER, TABLE):
            faults += bare_numbers(path, text, code, names)
        faults += arithmetic(path, text, code, constant_names)
    return faults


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
    if not os.path.isfile(os.path.join(root, HEADER)) or not os.path.isfile(os.path.join(root, TABLE)):
        return ["%s or %s is missing" % (HEADER, TABLE)]
    found, faults = constants(root)
    faults += unregistered(root, found)
    return faults + bare_codes(root, found) + chat_type(root)


def main():
    return check_main.run(__doc__, check)


if __name__ == "__main__":
    sys.exit(main())
