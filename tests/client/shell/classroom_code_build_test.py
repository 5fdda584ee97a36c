#!/usr/bin/env python3
"""The classroom codes are held by the compiler: the list of
client/shell/ClassroomCode.h is planted with a new entry, and the sources
made from it are compiled against the plant with the build's own compiler
and flags (its compile_commands.json, only checking the syntax). A value
written twice does not build in ClassroomCodeTable.h; a code without a branch
in LivingRoom::runSignalBranch does not build (-Wswitch-enum as an error on
the classroom window's target). The plants that must build show the command
itself works.

    classroom_code_build_test.py COMPILE_COMMANDS SOURCE_DIR
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

COMMANDS = None
SOURCE = None
LIST = "client/shell/ClassroomCode.h"
LIST_START = re.compile(r"^#define KWO_CLASSROOM_CODES\(X\)[ \t]*\\\n", re.M)


def compile_command(target, source):
    """The arguments that compile source in target, and their folder: its
    own entry, or that of the batch of its target that includes it."""
    with open(COMMANDS, encoding="utf-8") as f:
        entries = json.load(f)
    name = os.path.basename(source)
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        if "/CMakeFiles/%s.dir/" % target not in " ".join(arguments):
            continue
        file = os.path.join(entry["directory"], entry["file"])
        if os.path.realpath(file) != os.path.realpath(source):
            with open(file, encoding="utf-8", errors="replace") as f:
                if not re.search(r'#include "[^"]*/%s"' % re.escape(name), f.read()):
                    continue
        return arguments, entry["directory"], file
    raise AssertionError("no compile command of %s in %s" % (name, COMMANDS))


def build(target, source, entry):
    """Compiles source (syntax only) with the list of codes planted with
    entry (none: the list as it is); the compiler's status and messages."""
    arguments, directory, file = compile_command(target, os.path.join(SOURCE, source))
    with open(os.path.join(SOURCE, LIST), encoding="utf-8") as f:
        text = f.read()
    if entry:
        text, planted = LIST_START.subn(lambda match: match.group(0) + "    %s \\\n" % entry, text)
        assert planted == 1, "no list in " + LIST
    with tempfile.TemporaryDirectory() as plant:
        os.makedirs(os.path.join(plant, "shell"))
        with open(os.path.join(plant, "shell", "ClassroomCode.h"), "w", encoding="utf-8") as f:
            f.write(text)
        command = [arguments[0], "-I", plant]
        skip = False
        for argument in arguments[1:]:
            if skip:
                skip = False
            elif argument == "-o":
                skip = True
            elif argument != "-c" and os.path.join(directory, argument) != file:
                command.append(argument)
        command += ["-fsyntax-only", os.path.join(SOURCE, source)]
        run = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             universal_newlines=True)
    return run.returncode, run.stdout


class ClassroomCodeBuildTest(unittest.TestCase):
    def check(self, target, source, entry, builds, message=None):
        status, output = build(target, source, entry)
        if builds:
            self.assertEqual(status, 0, output)
        else:
            self.assertNotEqual(status, 0, "%s built with %s" % (source, entry))
            self.assertRegex(output, message)

    def test_a_repeated_value_does_not_build(self):
        table = ("kwoshell", "client/shell/ClassroomCodeTable.cpp")
        self.check(*table, "X(PlantedCode, 1000999)", True)
        self.check(*table, "X(PlantedCode, 1000005)", False, r"duplicate case value")

    def test_a_code_without_a_branch_does_not_build(self):
        signals = ("kwolivingroom", "client/livingroom/LivingRoomSignals.cpp")
        self.check(*signals, None, True)
        self.check(*signals, "X(PlantedCode, 1000999)", False, r"PlantedCode.*not handled in switch")


if __name__ == "__main__":
    COMMANDS, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
