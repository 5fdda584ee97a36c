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
#define KWO_CLASSROOM_CODES(X) \\
    X(VoteStart, 1000005, Replay | Marker)   /* a vote opens */ \\
    X(ExerciseSend, 1000101, Carrier | Replay) /* an exercise is sent */ \\
    X(VoiceTalk, 1050009, Live)              /* a voice talk step */
enum class ClassroomCode {
#define KWO_CLASSROOM_CODE_ENUMERATOR(name, value, uses) name = value,
    KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_ENUMERATOR)
};
"""

CHAT_HEADER = """#pragma once
namespace RYL {
constexpr int32_t RY_SIGNAL_CHAT_MESSAGE_TYPE = 2020201;
}
"""

# The layers of the small tree: the SDK's signalling below its manager, the
# recorded-lesson player and the bridge; the replay player below them, above
# the list of codes; the tools below them all.
LAYERS = """# bottom-up
tools/demo-teacher sdk/rycommon
libs/common
external/playback
sdk/rysignal
sdk/rymanager libs/pendra
external/calyx
client/shell client/room
"""

# A tree that names its codes: the enum in code, compared, streamed and
# listed; numbers of the codes' range in comments; numbers beside the range,
# numbers in identifiers, and floating ones. The chat type is named where the
# SDK, the bridge and the recorded-lesson player see it, and written by the
# folders below it that cannot include it.
TREE = {
    "libs/common/ClassroomCode.h": HEADER,
    "libs/common/ClassroomCodeTable.h": ("#pragma once\n"
                                         "ClassroomCode known(int n) { return static_cast<ClassroomCode>(n); }\n"),
    "client/room/Room.cpp": (
        '#include "common/ClassroomCode.h"\n'
        "// case 1000005: the vote, 1050009 the talk\n"
        "/* 1000101\n   1000102 */\n"
        "void Room::on(ClassroomCode code)\n"
        "{\n"
        "    switch (code) {\n"
        "    case ClassroomCode::VoteStart:\n"
        '        qDebug() << "code:" << name(code) << \'1\';\n'
        "        break;\n"
        "    }\n"
        "    const ClassroomCode codes[] = {ClassroomCode::VoteStart, ClassroomCode::ExerciseSend};\n"
        "    wait(1000000);\n"
        "    wait(999999 + 1100000 + 10000000 + 2 * 1000000 + usec / 1000000);\n"
        "    scale(1000005.0, 1e1000005, 1'000'000);\n"
        "    int v1000005 = int(code);\n"
        "}\n"),
    "client/notes.txt": "1000005 in a text file\n",
    "include/rysignal/RySignalTypes.h": CHAT_HEADER,
    "tests/layers/layers.txt": LAYERS,
    "sdk/rymanager/Chat.cpp": ('#include "rysignal/RySignalTypes.h"\n'
                               "// a 2020201 message\n"
                               "bool chat(int type) { return type == RY_SIGNAL_CHAT_MESSAGE_TYPE; }\n"),
    "external/playback/Timeline.h": "static constexpr int kChatCode = 2020201;\n",
    "tools/demo-teacher/SignalText.cpp": 'const char *kChat = "2020201|";\n',
    # Below the list: its own numbers. Above it: numbers that are no code
    # (a size in the code range, negative error codes).
    "tools/demo-teacher/Script.cpp": "int hand = 1000019;\nbool vote(int c) { return c == 1000005; }\n",
    "sdk/rycommon/Sizes.cpp": "int k = 1000005 + 0;\n",
    "sdk/rymanager/Errors.h": ("constexpr int kFailed = -1000101;\nconstexpr int kMiB = 1024 * 1024;\n"
                               "int kBuffer = 1048576;\nint f(int a) { return a < 0 ? - 1000005 : -1'000'101; }\n"),
    "libs/pendra/Codes.cpp": ("#include \"common/ClassroomCodeTable.h\"\n"
                              "std::optional<ClassroomCode> at(int n) { return ClassroomCodeTable::fromNumber(n); }\n"
                              "auto o = std::optional<ClassroomCode>(ClassroomCode::VoteStart);\n"),
}

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("codes in cases and comparisons, and written otherwise after a literal",
     {"client/room/Bare.cpp": "void f(int c)\n{\n    switch (c) {\n    case 1000005:\n        break;\n"
                              "    }\n    if (c == 1050009) return;\n}\n",
      "client/room/Room.h": "#pragma once\n"
                            "const QSet<long> codes{'x', 1000101L, 1'000'101, 0xF4245, 0};\n"},
     ["client/room/Bare.cpp:4: classroom code 1000005, write ClassroomCode::VoteStart",
      "client/room/Bare.cpp:7: classroom code 1050009, write ClassroomCode::VoiceTalk",
      "client/room/Room.h:2: classroom code 1000101L, write ClassroomCode::ExerciseSend",
      "client/room/Room.h:2: classroom code 1'000'101, write ClassroomCode::ExerciseSend",
      "client/room/Room.h:2: classroom code 0xF4245, write ClassroomCode::VoteStart"]),
    ("codes of the range not listed, after a comment of lines, at both ends",
     {"client/room/New.cpp": "/* one\n   two */\nint x = 1000150;\nint c = 1000001, d = 1099999;\n"},
     ["client/room/New.cpp:3: classroom code 1000150, list it in libs/common/ClassroomCode.h",
      "client/room/New.cpp:4: classroom code 1000001, list it in libs/common/ClassroomCode.h",
      "client/room/New.cpp:4: classroom code 1099999, list it in libs/common/ClassroomCode.h"]),
    ("codes in texts, logs' and raw ones included",
     {"client/room/Text.cpp": ('int a = QStringLiteral("1000101").toInt();\n'
                               'auto b = R"({"code":1050009})";\n'
                               'qDebug() << "code: == 1000301";\n'
                               "char c[] = u8\"1000005\";\n")},
     ["client/room/Text.cpp:1: classroom code 1000101 in a text, write ClassroomCode::ExerciseSend",
      "client/room/Text.cpp:2: classroom code 1050009 in a text, write ClassroomCode::VoiceTalk",
      "client/room/Text.cpp:3: classroom code 1000301 in a text, list it in libs/common/ClassroomCode.h",
      "client/room/Text.cpp:4: classroom code 1000005 in a text, write ClassroomCode::VoteStart"]),
    ("no list", {"libs/common/ClassroomCode.h": None}, ["libs/common/ClassroomCode.h is missing"]),
    ("listed codes below the client, where the list can be included",
     {"libs/pendra/Tool.cpp": "bool kept(int c) { return c == 1000101 || c == 1048576; }\n",
      "external/playback/Timeline.cpp": 'bool marked(int c) { return c == 1000005; }\nauto t = "1050009|";\n',
      "sdk/rymanager/Types.h": "enum { kVote = 1000005 };\n"},
     ["libs/pendra/Tool.cpp:1: classroom code 1000101, write ClassroomCode::ExerciseSend",
      "sdk/rymanager/Types.h:1: classroom code 1000005, write ClassroomCode::VoteStart",
      "external/playback/Timeline.cpp:1: classroom code 1000005, write ClassroomCode::VoteStart",
      "external/playback/Timeline.cpp:2: classroom code 1050009 in a text, write ClassroomCode::VoiceTalk"]),
    ("listed codes made by arithmetic on literals",
     {"client/room/Sum.cpp": ("int a = 1000000 + 5;\nint b = (1000 * 1000 + 101);\n"
                              "int c = 1000000 /* the base */ + 0x10 - 11;\nint d = 1000000 + 150;\n"),
      "libs/pendra/Sum.cpp": "bool carried(int c) { return c == 1000100 + 1; }\n"},
     ["client/room/Sum.cpp:1: classroom code 1000005 made of 1000000 + 5, write ClassroomCode::VoteStart",
      "client/room/Sum.cpp:2: classroom code 1000101 made of (1000 * 1000 + 101), write ClassroomCode::ExerciseSend",
      "client/room/Sum.cpp:3: classroom code 1000005 made of 1000000 + 0x10 - 11, write ClassroomCode::VoteStart",
      "libs/pendra/Sum.cpp:1: classroom code 1000101 made of 1000100 + 1, write ClassroomCode::ExerciseSend"]),
    ("numbers cast into the enum outside its table",
     {"client/room/Cast.cpp": ("auto a = static_cast<ClassroomCode>(n);\nauto b = ClassroomCode(n);\n"
                               "auto c = ClassroomCode{5};\nauto d = (ClassroomCode)n;\n"
                               "auto e = reinterpret_cast<const ClassroomCode>(n);\n"
                               "void f(ClassroomCode code, const ClassroomCode &other);\n"),
      "external/playback/Cast.cpp": "auto p = static_cast< ::ClassroomCode >(type);\n"},
     ["client/room/Cast.cpp:1: a number cast into ClassroomCode, read it with ClassroomCodeTable::fromNumber",
      "client/room/Cast.cpp:2: a number cast into ClassroomCode, read it with ClassroomCodeTable::fromNumber",
      "client/room/Cast.cpp:3: a number cast into ClassroomCode, read it with ClassroomCodeTable::fromNumber",
      "client/room/Cast.cpp:4: a number cast into ClassroomCode, read it with ClassroomCodeTable::fromNumber",
      "client/room/Cast.cpp:5: a number cast into ClassroomCode, read it with ClassroomCodeTable::fromNumber",
      "external/playback/Cast.cpp:1: a number cast into ClassroomCode, read it with ClassroomCodeTable::fromNumber"]),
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
