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

LIBS_TABLE = """#pragma once
namespace kwo::schoolapi {
// The recorded lesson's time check.
constexpr const char *LessonTimeCheck = "/tav/learning/studentWin/user/lesson/timeCheck";
}
"""

OUT = "outside client/services/KWOSchoolApi.h and libs/common/SchoolApiPaths.h"

# A tree whose callers name their requests: paths in comments, literals that
# only look like paths (settings keys, MIME types, search paths, log folders,
# socket actions, a host's URL, lists of body keys), a table's path after a
# host and in log texts; the libraries' own paths to the school's other
# services, and the learning service's path by its name.
TREE = {
    "client/services/KWOSchoolApi.h": TABLE,
    "libs/common/SchoolApiPaths.h": LIBS_TABLE,
    "client/lesson/Lesson.cpp": (
        '#include "services/KWOSchoolApi.h"\n'
        '// Posts "tav/learning/studentWin/user/live/init" and reads its reply.\n'
        "/* the old base was \"tav/learning/studentWin/\" */\n"
        "void Lesson::init() { post(KWOSchoolApi::path(KWOSchoolApi::LiveInit), \"a/b\"); }\n"
        "const QString kInit = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::LiveInit));\n"
        "void Lesson::post() {\n"
        "    send(host + kInit, QStringList{QStringLiteral(\"userId\"), QStringLiteral(\"courseId\")});\n"
        "    send(host + QLatin1String(KWOSchoolApi::relative(KWOSchoolApi::Ranking)), {\"a\", \"b\"});\n"
        "    qDebug() << \"Lesson\" << kInit + \" return\" << QString(kInit).replace(\"/\", \".\");\n"
        "    if (ok) qInfo().noquote() << KWOSchoolApi::path(KWOSchoolApi::Ranking) + QStringLiteral(\" ok\");\n"
        "}\n"),
    "client/shell/Settings.cpp": (
        'const char *kPath = "path/of/a/file";\n'
        'const char *kHost = "Host/cloudHost";\n'
        'const char *kType = "application/json";\n'
        'const char *kLogs = "/log/appLog/";\n'
        'const char *kArt = "imageDir/roomTitle/";\n'
        'const char *kAction = "action/base/login";\n'
        'const char *kUrl = "https://learning.example.com";\n'
        'const QString kPage = QStringLiteral("%1/index.html?user=1").arg(kUrl);\n'),
    "libs/pendra/HttpAPI.cpp": ('#include "common/SchoolApiPaths.h"\n'
                                "QUrl url(host + QLatin1String(kwo::schoolapi::LessonTimeCheck));\n"),
    "libs/login/HttpAPI.cpp": ('const char kLoginPath[] = "/surrogates/passport/user/login";\n'
                               'const char kRoleApi[] = "/tav/teaching/teacher/getTeacherRoleDto";\n'
                               'const char kKeyApi[] = "/user/auth/key";\n'),
    "libs/network/Upload.cpp": 'const char kTokenApi[] = "tav/teacher/tool/storage/token";\n',
}

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("full path", {"client/group/Report.cpp": 'int a;\nconst char *const kPath = "tav/learning/studentWin/ranking/count";\n'},
     ['client/group/Report.cpp:2: school API path "tav/learning/studentWin/ranking/count" ' + OUT]),
    ("leading slash in a header", {"client/services/Token.h": 'static constexpr const char *kRefresh =\n'
                                                             '    "/surrogates/passport/user/refresh";\n'},
     ['client/services/Token.h:2: school API path "/surrogates/passport/user/refresh" ' + OUT]),
    ("base and piece", {"client/lesson/Requests.cpp": 'const QString kBase = QStringLiteral("tav/learning/studentWin/");\n'
                                                      'post(kBase + "user/live/init");\n'
                                                      'post(kBase + "ranking/count");\n'},
     ['client/lesson/Requests.cpp:1: school API path "tav/learning/studentWin/" ' + OUT,
      'client/lesson/Requests.cpp:2: school API path "user/live/init" ' + OUT,
      'client/lesson/Requests.cpp:3: school API path "ranking/count" ' + OUT]),
    ("path the table lacks", {"client/home/Home.cpp": '\n\npost("tav/learning/studentWin/user/course/new");\n'
                                                      'post("user/live/newThing");\n'},
     ['client/home/Home.cpp:3: school API path "tav/learning/studentWin/user/course/new" ' + OUT,
      'client/home/Home.cpp:4: school API path "user/live/newThing" ' + OUT]),
    ("new relative paths beside the table's", {"client/home/New.cpp": 'post("lesson/live/interact/newThing");\n'
                                                                      'post("ranking/count/v2");\n'
                                                                      'post("interact/topic/v2/result");\n'},
     ['client/home/New.cpp:1: school API path "lesson/live/interact/newThing" ' + OUT,
      'client/home/New.cpp:2: school API path "ranking/count/v2" ' + OUT,
      'client/home/New.cpp:3: school API path "interact/topic/v2/result" ' + OUT]),
    ("raw and prefixed literals", {"client/chat/Chat.cpp": 'auto a = R"(tav/learning/studentWin/ranking/count)";\n'
                                                         'auto b = u8"user/live/init";\n'},
     ['client/chat/Chat.cpp:1: school API path "tav/learning/studentWin/ranking/count" ' + OUT,
      'client/chat/Chat.cpp:2: school API path "user/live/init" ' + OUT]),
    ("a host's placeholder, a URL and a query",
     {"client/home/Url.cpp": ('auto a = QString("%1/tav/learning/studentWin/user/live/v3/init").arg(host);\n'
                              'auto b = "https://school.example.com/ranking/count";\n'
                              'auto c = "http://%1:8080/surrogates/passport/user/refresh?token=%2";\n'
                              'auto d = QStringLiteral("ranking/count?courseId=1");\n'
                              'auto e = "%2interact/topic/result#top";\n')},
     ['client/home/Url.cpp:1: school API path "%1/tav/learning/studentWin/user/live/v3/init" ' + OUT,
      'client/home/Url.cpp:2: school API path "https://school.example.com/ranking/count" ' + OUT,
      'client/home/Url.cpp:3: school API path "http://%1:8080/surrogates/passport/user/refresh?token=%2" ' + OUT,
      'client/home/Url.cpp:4: school API path "ranking/count?courseId=1" ' + OUT,
      'client/home/Url.cpp:5: school API path "%2interact/topic/result#top" ' + OUT]),
    ("segments joined from a list",
     {"client/home/Join.cpp": ('auto a = QStringList{QStringLiteral("tav"), QStringLiteral("learning"),\n'
                               '                     "studentWin", "ranking", "count"}.join(\'/\');\n'
                               'const char *parts[] = {"ranking", "count"};\n'
                               'auto c = QStringList{"live", "interact/newThing"}.join("/");\n')},
     ['client/home/Join.cpp:1: school API path "tav/learning/studentWin/ranking/count" joined from a list ' + OUT,
      'client/home/Join.cpp:3: school API path "ranking/count" joined from a list ' + OUT,
      'client/home/Join.cpp:4: school API path "live/interact/newThing" joined from a list ' + OUT]),
    ("paths derived from a row",
     {"client/home/Derived.cpp": (
         "const QString kInit = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::LiveInit));\n"
         "post(QString(KWOSchoolApi::path(KWOSchoolApi::Ranking)).replace(\"count\", \"sum\"));\n"
         "post(KWOSchoolApi::relative(KWOSchoolApi::LiveInit) + QStringLiteral(\"/v2\"));\n"
         "post(kInit + \"/v2\");\n"
         "post(QString(kInit).arg(1));\n"),
      "client/home/Derived.h": "static constexpr const char *kRankingPath = KWOSchoolApi::path(KWOSchoolApi::Ranking);\n",
      "client/home/Uses.cpp": "void f() { QString p = kRankingPath; p += \"/v2\"; post(kRankingPath\n + \"/v2\"); }\n",
      "libs/pendra/HttpAPI.cpp": "QUrl url(host + QLatin1String(kwo::schoolapi::LessonTimeCheck) + \"/v2\");\n"},
     ["client/home/Derived.cpp:2: school API path derived from a table's "
      "(QString(KWOSchoolApi::path(KWOSchoolApi::Ranking))), add a row instead",
      "client/home/Derived.cpp:3: school API path derived from a table's "
      "(KWOSchoolApi::relative(KWOSchoolApi::LiveInit)), add a row instead",
      "client/home/Derived.cpp:4: school API path derived from a table's (kInit), add a row instead",
      "client/home/Derived.cpp:5: school API path derived from a table's (QString(kInit)), add a row instead",
      "client/home/Uses.cpp:1: school API path derived from a table's (kRankingPath), add a row instead",
      "libs/pendra/HttpAPI.cpp:1: school API path derived from a table's "
      "(QLatin1String(kwo::schoolapi::LessonTimeCheck)), add a row instead"]),
    ("the learning service's paths in the libraries",
     {"libs/pendra/HttpAPI.cpp": 'constexpr char kTimeCheckPath[] = "%1/tav/learning/studentWin/user/lesson/timeCheck";\n',
      "libs/phonex/Phonex.cpp": 'const char *kSign = "/tav/learning/studentWin/user/live/interact/xiansheng/sign";\n',
      "libs/login/New.cpp": 'const char *kA = "user/live/newThing";\nauto b = QStringList{"ranking", "count"};\n'},
     ['libs/login/New.cpp:1: school API path "user/live/newThing" ' + OUT,
      'libs/login/New.cpp:2: school API path "ranking/count" joined from a list ' + OUT,
      'libs/pendra/HttpAPI.cpp:1: school API path "%1/tav/learning/studentWin/user/lesson/timeCheck" ' + OUT,
      'libs/phonex/Phonex.cpp:1: school API path "/tav/learning/studentWin/user/live/interact/xiansheng/sign" '
      + OUT]),
    ("path twice in the table",
     {"client/services/KWOSchoolApi.h": TABLE.replace(
         '    };', '        {Again, "tav/learning/studentWin/ranking/count/", "", ""},\n    };')},
     ["client/services/KWOSchoolApi.h:11: tav/learning/studentWin/ranking/count/ is in the tables twice "
      "(first at client/services/KWOSchoolApi.h:9)"]),
    ("path in both tables",
     {"libs/common/SchoolApiPaths.h": LIBS_TABLE.replace(
         "}\n", 'constexpr char Ranking[] = "/tav/learning/studentWin/ranking/count";\n}\n')},
     ["libs/common/SchoolApiPaths.h:5: /tav/learning/studentWin/ranking/count is in the tables twice "
      "(first at client/services/KWOSchoolApi.h:9)"]),
    ("no table", {"client/services/KWOSchoolApi.h": None},
     ["client/services/KWOSchoolApi.h: the table cannot be read (No such file or directory)"]),
    ("no libraries' table", {"libs/common/SchoolApiPaths.h": None},
     ["libs/common/SchoolApiPaths.h: the table cannot be read (No such file or directory)"]),
]


class CheckApiPathsTest(PlantedTreeTest):
    def test_cases(self):
        self.assertCases(SCRIPT, TREE, CASES)


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
