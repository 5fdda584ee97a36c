#!/usr/bin/env python3
"""tests/layers/check_api_paths.py on a small tree in a temporary folder: a
clean tree passes, and each planted path literal is reported with its file and
line.

    check_api_paths_test.py SCRIPT
"""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # the helper below leaves no cache in the source tree
from planted_tree import PlantedTreeTest  # noqa: E402

SCRIPT = None

TABLE = """#pragma once
// The rows: {Request, "path", "body keys", "reader"}.
class KWOSchoolApi
{
public:
    static constexpr Row kRows[] = {
        {LiveInit, "tav/learning/studentWin/user/live/init", "userId courseId", "Lesson::slotRequestReturn"},
        {TopicResult, "/tav/learning/studentWin/user/live/interact/topic/result", "topicId", "Lesson::slotRequestReturn"},
        {Ranking, "tav/learning/studentWin/ranking/count", "courseId", "Lesson::slotRequestReturn"},
        {Refresh, "/surrogates/passport/user/refresh", "token", "Token::slotFinished"},
    };
};
"""

# A tree whose callers name their requests: paths in comments, literals that
# only look like paths (settings keys, MIME types, search paths, log folders,
# socket actions) and a path of a library outside the client.
TREE = {
    "client/services/KWOSchoolApi.h": TABLE,
    "client/lesson/Lesson.cpp": (
        '#include "services/KWOSchoolApi.h"\n'
        '// Posts "tav/learning/studentWin/user/live/init" and reads its reply.\n'
        "/* the old base was \"tav/learning/studentWin/\" */\n"
        "void Lesson::init() { post(KWOSchoolApi::path(KWOSchoolApi::LiveInit), \"a/b\"); }\n"),
    "client/shell/Settings.cpp": (
        'const char *kPath = "path/of/a/file";\n'
        'const char *kHost = "Host/cloudHost";\n'
        'const char *kType = "application/json";\n'
        'const char *kLogs = "/log/appLog/";\n'
        'const char *kArt = "imageDir/roomTitle/";\n'
        'const char *kAction = "action/base/login";\n'
        'const char *kUrl = "https://learning.example.com";\n'),
    "libs/phonex/Phonex.cpp": 'const char *kSign = "/tav/learning/studentWin/user/live/interact/xiansheng/sign";\n',
}

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("full path", {"client/group/Report.cpp": 'int a;\nconst char *const kPath = "tav/learning/studentWin/ranking/count";\n'},
     ['client/group/Report.cpp:2: school API path "tav/learning/studentWin/ranking/count" outside '
      "client/services/KWOSchoolApi.h"]),
    ("leading slash in a header", {"client/services/Token.h": 'static constexpr const char *kRefresh =\n'
                                                             '    "/surrogates/passport/user/refresh";\n'},
     ['client/services/Token.h:2: school API path "/surrogates/passport/user/refresh" outside '
      "client/services/KWOSchoolApi.h"]),
    ("base and piece", {"client/lesson/Requests.cpp": 'const QString kBase = QStringLiteral("tav/learning/studentWin/");\n'
                                                      'post(kBase + "user/live/init");\n'
                                                      'post(kBase + "ranking/count");\n'},
     ['client/lesson/Requests.cpp:1: school API path "tav/learning/studentWin/" outside client/services/KWOSchoolApi.h',
      'client/lesson/Requests.cpp:2: school API path "user/live/init" outside client/services/KWOSchoolApi.h',
      'client/lesson/Requests.cpp:3: school API path "ranking/count" outside client/services/KWOSchoolApi.h']),
    ("path the table lacks", {"client/home/Home.cpp": '\n\npost("tav/learning/studentWin/user/course/new");\n'
                                                      'post("user/live/newThing");\n'},
     ['client/home/Home.cpp:3: school API path "tav/learning/studentWin/user/course/new" outside '
      "client/services/KWOSchoolApi.h",
      'client/home/Home.cpp:4: school API path "user/live/newThing" outside client/services/KWOSchoolApi.h']),
    ("raw and prefixed literals", {"client/chat/Chat.cpp": 'auto a = R"(tav/learning/studentWin/ranking/count)";\n'
                                                         'auto b = u8"user/live/init";\n'},
     ['client/chat/Chat.cpp:1: school API path "tav/learning/studentWin/ranking/count" outside '
      "client/services/KWOSchoolApi.h",
      'client/chat/Chat.cpp:2: school API path "user/live/init" outside client/services/KWOSchoolApi.h']),
    ("path twice in the table",
     {"client/services/KWOSchoolApi.h": TABLE.replace(
         '    };', '        {Again, "tav/learning/studentWin/ranking/count/", "", ""},\n    };')},
     ["client/services/KWOSchoolApi.h:11: tav/learning/studentWin/ranking/count/ is in the table twice "
      "(first on line 9)"]),
    ("no table", {"client/services/KWOSchoolApi.h": None},
     ["client/services/KWOSchoolApi.h: the table cannot be read (No such file or directory)"]),
]


class CheckApiPathsTest(PlantedTreeTest):
    def test_cases(self):
        self.assertCases(SCRIPT, TREE, CASES)


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
