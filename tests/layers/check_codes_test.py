#!/usr/bin/env python3
"""tests/layers/check_codes.py on a small tree in a temporary folder: a clean
tree passes, and each planted fault is reported with its file and line.

    check_codes_test.py SCRIPT
"""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # the helper below leaves no cache in the source tree
from planted_tree import PlantedTreeTest  # noqa: E402

SCRIPT = None

HEADER = """#pragma once
namespace ClassroomCode {
constexpr int VoteStart = 1000005; // a vote opens
constexpr int ExerciseSend = 1000101; // an exercise is sent
constexpr int VoiceTalk = 1050009; // a voice talk step
}
"""

TABLE = """#include "shell/ClassroomCodeTable.h"
#include "shell/ClassroomCode.h"
using namespace ClassroomCode;
constexpr int Registered[] = {
    VoteStart,
    ExerciseSend,
    VoiceTalk,
};
"""

# A tree that names its codes: the constants in code; numbers of the codes'
# ranges in comments, strings (raw ones too) and characters; numbers beside
# the ranges, in identifiers, and floating ones.
TREE = {
    "client/shell/ClassroomCode.h": HEADER,
    "client/shell/ClassroomCodeTable.cpp": TABLE,
    "client/room/Room.cpp": (
        '#include "shell/ClassroomCode.h"\n'
        "// case 1000005: the vote, 1050009 the talk\n"
        "/* 1000101\n   1000102 */\n"
        "void Room::on(int code)\n"
        "{\n"
        "    switch (code) {\n"
        "    case ClassroomCode::VoteStart:\n"
        '        qDebug() << "code: == 1000005" << u8"1000101" << \'1\';\n'
        '        log(R"x(1000101 ")" 1050009)x");\n'
        "        break;\n"
        "    }\n"
        "    wait(1000000);\n"
        "    wait(1000200 + 1050000 + 1050100 + 999999);\n"
        "    scale(1000005.0, 1e1000005, 1'000'000);\n"
        "    int v1000005 = code;\n"
        "}\n"),
    "client/room/Room.h": "#pragma once\nconstexpr int Timeout = 1000000;\n",
    "client/notes.txt": "1000005 in a text file\n",
}

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("bare codes in cases and comparisons",
     {"client/room/Bare.cpp": "void f(int c)\n{\n    switch (c) {\n    case 1000005:\n        break;\n"
                              "    }\n    if (c == 1050009) return;\n}\n"},
     ["client/room/Bare.cpp:4: bare classroom code 1000005, write ClassroomCode::VoteStart",
      "client/room/Bare.cpp:7: bare classroom code 1050009, write ClassroomCode::VoiceTalk"]),
    ("bare codes written otherwise, after a literal on the line",
     {"client/room/Room.h": "#pragma once\n"
                            "const QSet<long> codes{'x', 1000101L, 1'000'101, 0xF4245, 0};\n"},
     ["client/room/Room.h:2: bare classroom code 1000101L, write ClassroomCode::ExerciseSend",
      "client/room/Room.h:2: bare classroom code 1'000'101, write ClassroomCode::ExerciseSend",
      "client/room/Room.h:2: bare classroom code 0xF4245, write ClassroomCode::VoteStart"]),
    ("a code of the ranges without a name, after a comment of lines",
     {"client/room/Other.cpp": "/* one\n   two */\nint x = 1000150;\n"},
     ["client/room/Other.cpp:3: bare classroom code 1000150, name it in client/shell/ClassroomCode.h"]),
    ("a constant left out of the table",
     {"client/shell/ClassroomCodeTable.cpp": TABLE.replace("    ExerciseSend,\n", "    // ExerciseSend,\n")},
     ["client/shell/ClassroomCode.h:4: ClassroomCode::ExerciseSend is not registered in "
      "client/shell/ClassroomCodeTable.cpp"]),
    ("a code named twice, a constant of no code",
     {"client/shell/ClassroomCode.h": HEADER.replace(
         "}\n", "constexpr int Vote = 1000005;\nconstexpr int Tick = 1000;\n}\n"),
      "client/shell/ClassroomCodeTable.cpp": TABLE.replace("};", "    Vote,\n    Tick,\n};")},
     ["client/shell/ClassroomCode.h:6: ClassroomCode::Vote repeats 1000005 of ClassroomCode::VoteStart",
      "client/shell/ClassroomCode.h:7: ClassroomCode::Tick is no classroom code"]),
    ("no constants header", {"client/shell/ClassroomCode.h": None},
     ["client/shell/ClassroomCode.h or client/shell/ClassroomCodeTable.cpp is missing"]),
]


class CheckCodesTest(PlantedTreeTest):
    def test_cases(self):
        self.assertCases(SCRIPT, TREE, CASES)


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
