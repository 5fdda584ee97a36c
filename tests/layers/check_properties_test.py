#!/usr/bin/env python3
"""tests/layers/check_properties.py on a small tree in a temporary folder: a
clean tree passes, and each planted fault is reported with its file and line.

    check_properties_test.py SCRIPT
"""
import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # the helper below leaves no cache in the source tree
from planted_tree import PlantedTreeTest  # noqa: E402

SCRIPT = None
# How a key missing from the map is reported.
UNLISTED = 'ARCHITECTURE.md "State and its owners"'

KEYS = """#pragma once
namespace kwo::appkey {
// The signed-in student.
constexpr const char *StudentId = "studentId";
// The course of the lesson.
constexpr const char *CourseId = "courseId";
// The server's address.
constexpr const char *CloudHost = "cloudHost";
} // namespace kwo::appkey
"""

MAP = """# Architecture

## State and its owners

Keys mentioned in the text, like `token`, are not rows.

| key | written by | read by |
|---|---|---|
| `studentId` | `client/main/Session.cpp` | `client/lesson/` |
| `courseId` | `client/main/Session.cpp`, `client/lesson/Room.cpp` | `client/lesson/Other.cpp` |
| `cloudHost` | `client/shell/Config.cpp` | `libs/net/Http.cpp` |

## Another section

| `token` | `client/main/Session.cpp` | — |
"""

# Writes through the application object, a variable that holds it, a writer
# function and a table of keys; reads through a member function, a reader
# function, a range-for, fields named beside their keys, a column of a table,
# a field of an element of an array of structures and a choice between two
# constants, and one by a name read at run time that says so; a widget's own
# property of the same name and a commented-out access, which are no
# application properties.
TREE = {
    "ARCHITECTURE.md": MAP,
    "libs/common/AppPropertyKeys.h": KEYS,
    "libs/common/AppProperty.cpp": (
        '#include "common/AppProperty.h"\n'
        "QString AppProperty::text(const char *name)\n{\n"
        "    const QCoreApplication *app = QCoreApplication::instance();\n"
        "    return app ? app->property(name).toString() : QString();\n}\n"),
    "libs/net/Http.cpp": ("QString host()\n{\n    return kwo::AppProperty::text(kwo::appkey::CloudHost);\n}\n"
                          "QString header(const QString &name)\n{\n"
                          "    // named at run time: the configuration names the header's property.\n"
                          "    return qApp->property(name.toUtf8().constData()).toString();\n}\n"),
    "client/shell/Config.cpp": (
        "void load(QSettings &ini)\n{\n"
        "    const struct { const char *key; const char *property; } texts[] = {\n"
        '        {"Host/cloudHost", kwo::appkey::CloudHost},\n    };\n'
        "    for (const auto &entry : texts)\n"
        "        qApp->setProperty(entry.property, ini.value(QLatin1String(entry.key)));\n}\n"),
    "client/main/Session.cpp": (
        "void Session::signIn(const QString &id, const QString &course)\n{\n"
        "    qApp->setProperty(kwo::appkey::StudentId, id);\n"
        "    if (QCoreApplication *app = QCoreApplication::instance())\n"
        "        app->setProperty(kwo::appkey::CourseId, course);\n}\n"),
    "client/lesson/Values.h": (
        "#pragma once\n"
        "inline QString prop(const char *name)\n{\n    return qApp->property(name).toString();\n}\n"
        "inline void setProp(const char *name, const QVariant &value)\n{\n"
        "    qApp->setProperty(name, value);\n}\n"),
    "client/lesson/Room.cpp": (
        '#include "lesson/Values.h"\n'
        "void Room::enter(QPushButton *button)\n{\n"
        "    setProp(kwo::appkey::CourseId, QStringLiteral(\"7\"));\n"
        "    m_title->setText(prop(kwo::appkey::StudentId));\n"
        '    button->setProperty("courseId", 1);\n'
        '    // qApp->property("studentId");\n}\n'),
    "client/lesson/Other.cpp": (
        "QJsonObject dot()\n{\n    QJsonObject value;\n"
        "    for (const char *key : {kwo::appkey::StudentId, kwo::appkey::CourseId})\n"
        "        value.insert(QLatin1String(key), qApp->property(key).toString());\n"
        "    return value;\n}\n"
        "QJsonObject fields()\n{\n"
        '    return QJsonObject{{"course", kwo::AppProperty::text(kwo::appkey::CourseId)},\n'
        '                       {"student", kwo::AppProperty::text(kwo::appkey::StudentId)}};\n}\n'
        "QJsonObject body(bool first)\n{\n    QJsonObject body;\n"
        "    body = fields();\n"
        '    static const char *const kColumns[][2] = {{"id", kwo::appkey::StudentId}};\n'
        "    for (const auto &column : kColumns)\n"
        "        body.insert(QLatin1String(column[0]), prop(column[1]));\n"
        "    struct Side\n    {\n        const char *title, *key;\n    };\n"
        '    const Side sides[1] = {{"who", kwo::appkey::CourseId}};\n'
        "    const Side &side = sides[0];\n"
        "    body.insert(QLatin1String(side.title), prop(side.key));\n"
        '    body.insert("chosen", prop(first ? kwo::appkey::StudentId : kwo::appkey::CourseId));\n'
        "    return body;\n}\n"),
}

OTHER = TREE["client/lesson/Other.cpp"]
OTHER_AT = ("client/lesson/Other.cpp:%d: application property named by %s, not by a constant of "
            "libs/common/AppPropertyKeys.h")
# The end of the report of a key that is not named.
WHY = " (or say why on its line: // named at run time: ...)"

# The session with its constants by their bare names, declared one by one,
# and by the name it gives their namespace.
SESSION_USING = ("using kwo::appkey::StudentId;\nusing kwo::appkey::CourseId;\n"
                 + TREE["client/main/Session.cpp"].replace("kwo::appkey::", ""))
SESSION_ALIAS = ("namespace keys = kwo::appkey;\n"
                 + TREE["client/main/Session.cpp"].replace("kwo::appkey::", "keys::"))
SESSION_AT = ("client/main/Session.cpp:%d: application property named by %s, not by a constant of "
              "libs/common/AppPropertyKeys.h")

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("write in a file not listed as the writer",
     {"client/lesson/Other.cpp": TREE["client/lesson/Other.cpp"].replace(
         "    return value;", "    qApp->setProperty(kwo::appkey::StudentId, 1);\n    return value;")},
     ['client/lesson/Other.cpp:6: writes application property "studentId" but is not listed as its writer']),
    ("write through a writer function in a file not listed",
     {"client/lesson/Room.cpp": TREE["client/lesson/Room.cpp"].replace(
         "m_title->setText(prop(kwo::appkey::StudentId));", "setProp(kwo::appkey::StudentId, 2);")},
     ['client/lesson/Room.cpp:5: writes application property "studentId" but is not listed as its writer']),
    ("read outside the listed readers",
     {"client/main/Session.cpp": TREE["client/main/Session.cpp"].replace(
         "    qApp->setProperty(kwo::appkey::StudentId, id);",
         "    qApp->setProperty(kwo::appkey::StudentId, id);\n    qInfo() << qApp->property(kwo::appkey::CloudHost);")},
     ['client/main/Session.cpp:4: reads application property "cloudHost" but is not listed among its readers']),
    ("literal key",
     {"libs/net/Http.cpp": 'QString host()\n{\n    return kwo::AppProperty::text("cloudHost");\n}\n'},
     ['libs/net/Http.cpp:3: application property "cloudHost" named by its text; use kwo::appkey::CloudHost']),
    ("literal key of a range-for",
     {"client/lesson/Other.cpp": TREE["client/lesson/Other.cpp"].replace(
         "{kwo::appkey::StudentId, kwo::appkey::CourseId}",
         '{kwo::appkey::StudentId,\n                            "courseId"}')},
     ['client/lesson/Other.cpp:5: application property "courseId" named by its text; use kwo::appkey::CourseId']),
    # The keys an expression or a variable carries.
    ("key in a variable",
     {"client/lesson/Other.cpp": OTHER + 'QString who()\n{\n    const char *key = "studentId";\n'
                                         "    return qApp->property(key).toString();\n}\n"},
     [OTHER_AT % (33, "key") + WHY]),
    ("QByteArray and QString keys",
     {"client/lesson/Other.cpp": OTHER + 'void keys()\n{\n    qApp->property(QByteArray("studentId"));\n'
                                         '    qApp->setProperty(QStringLiteral("courseId").toUtf8(), 1);\n}\n'},
     [OTHER_AT % (32, 'QByteArray("studentId")') + WHY,
      OTHER_AT % (33, 'QStringLiteral("courseId").toUtf8()') + WHY]),
    ("cast of the application object",
     {"client/lesson/Other.cpp": OTHER + "void cast()\n{\n"
                                         "    static_cast<QApplication *>(qApp)->setProperty(kwo::appkey::StudentId,"
                                         " 1);\n"
                                         "    ((QCoreApplication *)QCoreApplication::instance())"
                                         '->property("courseId");\n}\n'},
     ['client/lesson/Other.cpp:33: application property "courseId" named by its text; use kwo::appkey::CourseId',
      'client/lesson/Other.cpp:32: writes application property "studentId" but is not listed as its writer']),
    ("variable made without =",
     {"client/lesson/Other.cpp": OTHER + "void alias()\n{\n"
                                         "    QCoreApplication *app(QCoreApplication::instance());\n"
                                         "    app->setProperty(kwo::appkey::StudentId, 1);\n"
                                         "    auto *held{qApp};\n"
                                         "    held->setProperty(kwo::appkey::CourseId, 1);\n}\n"},
     ['client/lesson/Other.cpp:33: writes application property "studentId" but is not listed as its writer',
      'client/lesson/Other.cpp:35: writes application property "courseId" but is not listed as its writer']),
    ("reader of a QString",
     {"libs/net/Http.cpp": TREE["libs/net/Http.cpp"] + "QString value(const QString &name)\n{\n"
                                                      "    return qApp->property(name.toUtf8()).toString();\n}\n"
                                                      'QString student()\n{\n    return value("studentId");\n}\n'},
     ["libs/net/Http.cpp:12: application property named by name.toUtf8(), not by a constant of "
      "libs/common/AppPropertyKeys.h" + WHY]),
    ("name read at run time without its reason",
     {"libs/net/Http.cpp": TREE["libs/net/Http.cpp"].replace(
         "    // named at run time: the configuration names the header's property.\n", "")},
     ["libs/net/Http.cpp:7: application property named by name.toUtf8().constData(), not by a constant of "
      "libs/common/AppPropertyKeys.h" + WHY]),
    ("function that hands on each key of a list: its key is named by no constant",
     {"client/lesson/Other.cpp": OTHER + "void addKeys(QJsonObject &body, std::initializer_list<const char *> names)\n"
                                         "{\n    for (const char *name : names)\n"
                                         "        body.insert(QLatin1String(name), kwo::AppProperty::text(name));\n}\n"},
     [OTHER_AT % (33, "name") + WHY]),
    ("literal key in a column of a table",
     {"client/lesson/Other.cpp": TREE["client/lesson/Other.cpp"].replace(
         '{{"id", kwo::appkey::StudentId}}', '{{"id", "studentId"}}')},
     ['client/lesson/Other.cpp:17: application property "studentId" named by its text; use kwo::appkey::StudentId']),
    ("literal key in a field of a structure",
     {"client/lesson/Other.cpp": TREE["client/lesson/Other.cpp"].replace(
         '{{"who", kwo::appkey::CourseId}}', '{{"who", "courseId"}}')},
     ['client/lesson/Other.cpp:24: application property "courseId" named by its text; use kwo::appkey::CourseId']),
    ("key used but not listed",
     {"libs/common/AppPropertyKeys.h": KEYS.replace("} //", 'constexpr const char *Token = "token";\n} //'),
      "libs/net/Http.cpp": TREE["libs/net/Http.cpp"] + "QString token()\n{\n    return prop(kwo::appkey::Token);\n}\n",
      "client/lesson/Room.cpp": TREE["client/lesson/Room.cpp"]
          + 'int volume()\n{\n    return qApp->property("volume").toInt();\n}\n'},
     ['client/lesson/Room.cpp:11: application property "volume" named by its text; '
      "use a constant of libs/common/AppPropertyKeys.h",
      'client/lesson/Room.cpp:11: application property "volume" is not listed in ' + UNLISTED,
      'libs/net/Http.cpp:12: application property "token" is not listed in ' + UNLISTED]),
    ("listed key no code uses",
     {"ARCHITECTURE.md": MAP.replace("\n\n## Another", "\n| `netType` | — | — |\n\n## Another")},
     ['ARCHITECTURE.md:12: "netType" is listed but no code uses it',
      'ARCHITECTURE.md:12: "netType" has no constant in libs/common/AppPropertyKeys.h']),
    ("listed writer that no longer writes",
     {"client/main/Session.cpp": TREE["client/main/Session.cpp"].replace(
         "    if (QCoreApplication *app = QCoreApplication::instance())\n"
         "        app->setProperty(kwo::appkey::CourseId, course);\n", "")},
     ['ARCHITECTURE.md:10: client/main/Session.cpp is listed as a writer of "courseId" but does not write it']),
    ("constant no code names",
     {"libs/common/AppPropertyKeys.h": KEYS.replace("} //", 'constexpr const char *NetType = "netType";\n} //')},
     ['libs/common/AppPropertyKeys.h:9: the constant NetType ("netType") is named by no code']),
    # The constants by a name the file gives them.
    ("keys named through using namespace", {"client/main/Session.cpp": "using namespace kwo::appkey;\n"
                                            + TREE["client/main/Session.cpp"].replace("kwo::appkey::", "")}, []),
    ("keys named through using-declarations", {"client/main/Session.cpp": SESSION_USING}, []),
    ("a using-declaration names only its own constant",
     {"client/main/Session.cpp": SESSION_USING.replace("using kwo::appkey::CourseId;\n", "")},
     [SESSION_AT % (6, "CourseId") + WHY,
      'ARCHITECTURE.md:10: client/main/Session.cpp is listed as a writer of "courseId" but does not write it']),
    ("keys named through a namespace alias", {"client/main/Session.cpp": SESSION_ALIAS}, []),
    ("a name of another namespace names no constant",
     {"client/main/Session.cpp": SESSION_ALIAS.replace("= kwo::appkey;", "= kwo::other;")},
     [SESSION_AT % (4, "keys::StudentId") + WHY, SESSION_AT % (6, "keys::CourseId") + WHY,
      'ARCHITECTURE.md:9: client/main/Session.cpp is listed as a writer of "studentId" but does not write it',
      'ARCHITECTURE.md:10: client/main/Session.cpp is listed as a writer of "courseId" but does not write it']),
    ("missing section", {"ARCHITECTURE.md": "# Architecture\n"},
     ['ARCHITECTURE.md: no table in the section "State and its owners"',
      'client/lesson/Other.cpp:4: application property "courseId" is not listed in ' + UNLISTED,
      'client/lesson/Other.cpp:4: application property "studentId" is not listed in ' + UNLISTED,
      'client/shell/Config.cpp:4: application property "cloudHost" is not listed in ' + UNLISTED]),
]


class CheckPropertiesTest(PlantedTreeTest):
    def test_cases(self):
        self.assertCases(SCRIPT, TREE, CASES)

    def test_list(self):
        self.plant(self.tmp, TREE)
        run = subprocess.run([sys.executable, SCRIPT, "--root", self.tmp, "--list"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stdout.splitlines(), [
            "cloudHost\tCloudHost\tclient/shell/Config.cpp\tlibs/net/Http.cpp",
            "courseId\tCourseId\tclient/lesson/Room.cpp client/main/Session.cpp\tclient/lesson/Other.cpp",
            "studentId\tStudentId\tclient/main/Session.cpp\tclient/lesson/Other.cpp client/lesson/Room.cpp",
        ])


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
