#!/usr/bin/env python3
"""The classroom codes are held by the compiler: the list of
libs/common/ClassroomCode.h is planted with a new entry, and the sources
made from it are compiled against the plant with the build's own compiler
and flags (its compile_commands.json, only checking the syntax). A value
written twice does not build in ClassroomCodeTable.h; an entry without what
the recordings do with it does not build (the list's macro takes three
columns); a code without its case does not build in the switches that take
every code: the live window's LivingRoom::runSignalBranch, the replay
window's ReplayRoom::slotOnSignalMsg and the replay marker's kind
(-Wswitch-enum as an error on their targets), so a code handled live and
forgotten in the replay does not build. The plants that must build show the
command itself works.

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
LIST = "libs/common/ClassroomCode.h"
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


def build(target, source, entry, branch=None):
    """Compiles source (syntax only) with the list of codes planted with
    entry (none: the list as it is) and, given a branch (its text and the
    line of the source it goes before), a copy of the source with the branch
    planted; the compiler's status and messages."""
    arguments, directory, file = compile_command(target, os.path.join(SOURCE, source))
    with open(os.path.join(SOURCE, LIST), encoding="utf-8") as f:
        text = f.read()
    if entry:
        text, planted = LIST_START.subn(lambda match: match.group(0) + "    %s \\\n" % entry, text)
        assert planted == 1, "no list in " + LIST
    with tempfile.TemporaryDirectory() as plant:
        os.makedirs(os.path.join(plant, "common"))
        with open(os.path.join(plant, "common", "ClassroomCode.h"), "w", encoding="utf-8") as f:
            f.write(text)
        compiled = os.path.join(SOURCE, source)
        if branch:
            with open(compiled, encoding="utf-8") as f:
                code = f.read()
            code, planted = re.subn(re.escape(branch[1]), lambda match: branch[0] + match.group(0), code, 1)
            assert planted == 1, "no %r in %s" % (branch[1], source)
            compiled = os.path.join(plant, os.path.basename(source))
            with open(compiled, "w", encoding="utf-8") as f:
                f.write(code)
        command = [arguments[0], "-I", plant]
        skip = False
        for argument in arguments[1:]:
            if skip:
                skip = False
            elif argument == "-o":
                skip = True
            elif argument != "-c" and os.path.join(directory, argument) != file:
                command.append(argument)
        command += ["-fsyntax-only", compiled]
        run = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             universal_newlines=True)
    return run.returncode, run.stdout


class ClassroomCodeBuildTest(unittest.TestCase):
    def check(self, target, source, entry, builds, message=None, branch=None):
        status, output = build(target, source, entry, branch)
        if builds:
            self.assertEqual(status, 0, output)
        else:
            self.assertNotEqual(status, 0, "%s built with %s" % (source, entry))
            self.assertRegex(output, message)

    def test_a_repeated_value_does_not_build(self):
        table = ("kwoshell", "client/shell/KWOApplicationConfig.cpp")
        self.check(*table, "X(PlantedCode, 1000999, Live)", True)
        self.check(*table, "X(PlantedCode, 1000005, Live)", False, r"duplicate case value")

    def test_an_entry_without_its_recording_uses_does_not_build(self):
        # The libraries below the client read the same list: the replay
        # player's timeline among them.
        timeline = ("playback_internal", "external/playback/PlayBackTimeline.cpp")
        self.check(*timeline, "X(PlantedCode, 1000999, Replay | Marker)", True)
        self.check(*timeline, "X(PlantedCode, 1000999)", False, r"too few arguments")

    def test_a_code_without_a_branch_does_not_build(self):
        signals = ("kwolivingroom", "client/livingroom/LivingRoomSignals.cpp")
        self.check(*signals, None, True)
        self.check(*signals, "X(PlantedCode, 1000999, Live)", False, r"PlantedCode.*not handled in switch")

    def test_a_code_handled_live_and_in_no_replay_switch_does_not_build(self):
        # Handled live, whatever the recordings are said to do with it...
        live = ("case ClassroomCode::PlantedCode:\n        break;\n    ", "case ClassroomCode::LecturerClassOn:")
        signals = ("kwolivingroom", "client/livingroom/LivingRoomSignals.cpp")
        replay = ("kworeplayroom", "client/replayroom/ReplayRoomMessages.cpp")
        marker = ("kworeplay", "client/replay/AInteractiveMarkupItem.cpp")
        for uses in ("Live", "Lesson | Replay | Marker"):
            entry = "X(PlantedCode, 1000999, %s)" % uses
            with self.subTest(uses=uses):
                self.check(*signals, entry, True, branch=live)
                # ...it does not build in the replay's switches.
                self.check(*replay, None, True)
                self.check(*replay, entry, False, r"PlantedCode.*not handled in switch")
                self.check(*marker, None, True)
                self.check(*marker, entry, False, r"PlantedCode.*not handled in switch")


if __name__ == "__main__":
    COMMANDS, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
