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

CHAT_HEADER = """#pragma once
namespace RYL {
constexpr int32_t RY_SIGNAL_CHAT_MESSAGE_TYPE = 2020201;
}
"""

# The layers of the small tree: the SDK's signalling below its manager, the
# recorded-lesson player and the bridge; the replay player and the tools
# below them all.
LAYERS = """# bottom-up
external/playback tools/demo-teacher
sdk/rysignal
sdk/rymanager libs/pendra
external/calyx
client/shell client/room
"""

# A tree that names its codes: the constants in code, compared, streamed and
# listed; numbers of the codes' ranges in comments, log texts (raw ones too)
# and characters; numbers beside the ranges, a million on its own or scaled,
# numbers in identifiers, and floating ones. The chat type is named where the
# SDK, the bridge and the recorded-lesson player see it, and written by the
# folders below it that cannot include it.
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
        '        qInfo() << R"x(1000101 ")" 1050009)x";\n'
        "        break;\n"
        "    }\n"
        '    if (code == ClassroomCode::ExerciseSend && code != ClassroomCode::VoiceTalk)\n'
        '        qWarning("code %d, not 1050009", code);\n'
        "    if (code >= ClassroomCode::VoteStart || code < ClassroomCode::VoiceTalk)\n"
        "        qDebug() << ClassroomCode::VoteStart << (ClassroomCode::VoiceTalk);\n"
        "    const int codes[] = {ClassroomCode::VoteStart, ClassroomCode::ExerciseSend};\n"
        "    send(int(ClassroomCode::VoteStart) + 0 * qMax(ClassroomCode::VoiceTalk, code), &code);\n"
        "    wait(1000000);\n"
        "    wait(999999 + 1100000 + 10000000 + 2 * 1000000 + usec / 1000000);\n"
        "    scale(1000005.0, 1e1000005, 1'000'000);\n"
        "    int v1000005 = code;\n"
        "}\n"),
    "client/room/Room.h": "#pragma once\nconstexpr int Timeout = 1000000;\n",
    "client/notes.txt": "1000005 in a text file\n",
    "include/rysignal/RySignalTypes.h": CHAT_HEADER,
    "tests/layers/layers.txt": LAYERS,
    "sdk/rymanager/Chat.cpp": ('#include "rysignal/RySignalTypes.h"\n'
                               "// a 2020201 message\n"
                               "bool chat(int type) { return type == RY_SIGNAL_CHAT_MESSAGE_TYPE; }\n"),
    "external/playback/Timeline.h": "static constexpr int kChatCode = 2020201;\n",
    "tools/demo-teacher/SignalText.cpp": 'const char *kChat = "2020201|";\n',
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
    ("codes past the two ranges, and a code of them named past them",
     {"client/room/New.cpp": "int a = 1000301;\nint b = 1000200 + 0;\nint c = 1050000, d = 1099999;\n",
      "client/shell/ClassroomCode.h": HEADER.replace("}\n", "constexpr int NewCard = 1000301;\n}\n"),
      "client/shell/ClassroomCodeTable.cpp": TABLE.replace("};", "    NewCard,\n};")},
     ["client/room/New.cpp:1: bare classroom code 1000301, write ClassroomCode::NewCard",
      "client/room/New.cpp:2: bare classroom code 1000200, name it in client/shell/ClassroomCode.h",
      "client/room/New.cpp:3: bare classroom code 1050000, name it in client/shell/ClassroomCode.h",
      "client/room/New.cpp:3: bare classroom code 1099999, name it in client/shell/ClassroomCode.h"]),
    ("a code built on a million",
     {"client/room/Sum.cpp": "int a = 1000000 + 6;\nint b = 6 +\n    1000000;\nint c = 1'000'000 - 1;\n"},
     ["client/room/Sum.cpp:1: classroom code built on 1000000, name it in client/shell/ClassroomCode.h",
      "client/room/Sum.cpp:3: classroom code built on 1000000, name it in client/shell/ClassroomCode.h",
      "client/room/Sum.cpp:4: classroom code built on 1'000'000, name it in client/shell/ClassroomCode.h"]),
    ("codes in texts, one before a log on its statement",
     {"client/room/Text.cpp": ('int a = QStringLiteral("1000101").toInt();\n'
                               'auto b = R"({"code":1050009})";\n'
                               'if (QString(" 1000301 ") == s) qDebug() << "1000301";\n'
                               "char c[] = u8\"1000005\";\n")},
     ["client/room/Text.cpp:1: classroom code 1000101 in a text, write ClassroomCode::ExerciseSend",
      "client/room/Text.cpp:2: classroom code 1050009 in a text, write ClassroomCode::VoiceTalk",
      "client/room/Text.cpp:3: classroom code 1000301 in a text, name it in client/shell/ClassroomCode.h",
      "client/room/Text.cpp:4: classroom code 1000005 in a text, write ClassroomCode::VoteStart"]),
    ("arithmetic on code constants",
     {"client/room/Add.cpp": ("int a = ClassroomCode::VoteStart + 1;\n"
                              "switch (code - ClassroomCode::VoteStart + 1) {}\n"
                              "int b = -ClassroomCode::VoiceTalk, c = ~ ::ClassroomCode :: ExerciseSend;\n"
                              "x += ClassroomCode::VoteStart;\n"
                              "int d = (ClassroomCode::VoiceTalk)*2 + ClassroomCode::VoteStart%7;\n"
                              "int e = flags | ClassroomCode::VoteStart & mask;\n"),
      "client/room/Alias.cpp": ("namespace CC = ClassroomCode;\n"
                                "int a = CC::VoiceTalk / 2;\n"
                                "using ClassroomCode::ExerciseSend;\n"
                                "int b = ExerciseSend ^ 1, c = VoteStart + 1;\n"
                                "int f() { using namespace ClassroomCode; return VoteStart-1; }\n")},
     ["client/room/Add.cpp:1: arithmetic on ClassroomCode::VoteStart, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Add.cpp:2: arithmetic on ClassroomCode::VoteStart, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Add.cpp:3: arithmetic on ClassroomCode::VoiceTalk, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Add.cpp:3: arithmetic on ClassroomCode::ExerciseSend, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Add.cpp:4: arithmetic on ClassroomCode::VoteStart, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Add.cpp:5: arithmetic on ClassroomCode::VoiceTalk, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Add.cpp:5: arithmetic on ClassroomCode::VoteStart, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Add.cpp:6: arithmetic on ClassroomCode::VoteStart, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Alias.cpp:2: arithmetic on ClassroomCode::VoiceTalk, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Alias.cpp:4: arithmetic on ClassroomCode::ExerciseSend, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Alias.cpp:4: arithmetic on ClassroomCode::VoteStart, name the code it means in "
      "client/shell/ClassroomCode.h",
      "client/room/Alias.cpp:5: arithmetic on ClassroomCode::VoteStart, name the code it means in "
      "client/shell/ClassroomCode.h"]),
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
    ("the chat type written again by the SDK, the bridge and the recorded-lesson player",
     {"sdk/rymanager/Im.cpp": "constexpr int32_t kTextType = 2020201;\n",
      "sdk/rysignal/Wire.cpp": "const char *kChat = \"2020201|\";\n",
      "external/calyx/Media.cpp": "\n\nmessage.type = 2'020'201;\n",
      "libs/pendra/Tool.cpp": 'log.add("type", "2020201");\n',
      "include/rymanager/Message.h": "// type 2020201\nconstexpr int kChat = 0x1ED369;\n"},
     ["libs/pendra/Tool.cpp:1: chat message type 2020201, write RYL::RY_SIGNAL_CHAT_MESSAGE_TYPE "
      "(include/rysignal/RySignalTypes.h)",
      "sdk/rymanager/Im.cpp:1: chat message type 2020201, write RYL::RY_SIGNAL_CHAT_MESSAGE_TYPE "
      "(include/rysignal/RySignalTypes.h)",
      "sdk/rysignal/Wire.cpp:1: chat message type 2020201, write RYL::RY_SIGNAL_CHAT_MESSAGE_TYPE "
      "(include/rysignal/RySignalTypes.h)",
      "external/calyx/Media.cpp:3: chat message type 2020201, write RYL::RY_SIGNAL_CHAT_MESSAGE_TYPE "
      "(include/rysignal/RySignalTypes.h)",
      "include/rymanager/Message.h:2: chat message type 2020201, write RYL::RY_SIGNAL_CHAT_MESSAGE_TYPE "
      "(include/rysignal/RySignalTypes.h)"]),
    ("the chat type's name gone",
     {"include/rysignal/RySignalTypes.h": CHAT_HEADER.replace("2020201", "2020202")},
     ["include/rysignal/RySignalTypes.h: names no RY_SIGNAL_CHAT_MESSAGE_TYPE = 2020201"]),
]


class CheckCodesTest(PlantedTreeTest):
    def test_cases(self):
        self.assertCases(SCRIPT, TREE, CASES)


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
