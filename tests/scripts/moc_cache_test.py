#!/usr/bin/env python3
"""scripts/moc-cache.py against the real moc, on a small header in a
temporary checkout with two build folders.

    moc_cache_test.py SCRIPT MOC
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
MOC = None

HEADER = """#pragma once
#include <QObject>
#include "Base.h"

class Widget : public QObject
{
    Q_OBJECT
public:
    void setValue(int value);
signals:
    void valueChanged(int value);
    BASE_SIGNALS
};
"""


class MocCacheTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kwo-moc-cache-")
        self.src = os.path.join(self.tmp, "src")
        self.cache = os.path.join(self.tmp, "cache")
        os.makedirs(os.path.join(self.src, "lib"))
        self.header = os.path.join(self.src, "lib", "Widget.h")
        self.write(self.header, HEADER)
        self.write(os.path.join(self.src, "lib", "Base.h"), "#define BASE_SIGNALS void reset();\n")
        # A moc that counts its runs.
        self.runs = os.path.join(self.tmp, "runs")
        self.counting_moc = os.path.join(self.tmp, "moc")
        self.write(self.counting_moc, '#!/bin/sh\necho run >> "%s"\nexec "%s" "$@"\n' % (self.runs, MOC))
        os.chmod(self.counting_moc, 0o755)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, path, text):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def read(self, path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    def moc_runs(self):
        return len(self.read(self.runs).splitlines()) if os.path.exists(self.runs) else 0

    def args(self, build, header=None):
        header = header or self.header
        out = os.path.join(build, "lib", "lib_autogen", "ABC", "moc_Widget.cpp")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        return ["-DQT_CORE_LIB", "-I" + os.path.join(self.src, "lib"), "-I/usr/include/x86_64-linux-gnu/qt5",
                "-I/usr/include/x86_64-linux-gnu/qt5/QtCore", "--output-dep-file", "-o", out, header], out

    def environment(self, env=None):
        # The cache is on unless a case turns it off, whatever the caller's
        # environment says (the README's switch turns it off for a build).
        environment = dict(os.environ, KWO_MOC_CACHE_DIR=self.cache, KWO_MOC_CACHE="1")
        environment.update(env or {})
        return environment

    def cached(self, build, header=None, env=None, extra=None):
        args, out = self.args(build, header)
        args = (extra or []) + args
        status = subprocess.call([sys.executable, SCRIPT, self.counting_moc, self.src, build, "--"] + args,
                                 env=self.environment(env))
        self.assertEqual(status, 0)
        return out

    def plain(self, build):
        args, out = self.args(build)
        self.assertEqual(subprocess.call([MOC] + args), 0)
        return self.read(out), self.read(out + ".d")

    def test_another_build_folder_gets_what_moc_wrote_there_without_running_it(self):
        first = os.path.join(self.src, "build")
        second = os.path.join(self.src, "build-other")
        self.cached(first)
        self.assertEqual(self.moc_runs(), 1)
        out = self.cached(second)
        self.assertEqual(self.moc_runs(), 1)
        got = (self.read(out), self.read(out + ".d"))
        self.assertEqual(got, self.plain(second))
        self.assertIn(out + ":", got[1])
        self.assertNotIn(first + "/", got[1])

    def test_a_changed_header_or_included_file_runs_moc_again(self):
        build = os.path.join(self.src, "build")
        self.cached(build)
        self.write(os.path.join(self.src, "lib", "Base.h"), "#define BASE_SIGNALS void reset(); void cleared();\n")
        out = self.cached(build)
        self.assertEqual(self.moc_runs(), 2)
        self.assertIn("cleared", self.read(out))
        self.write(self.header, HEADER.replace("valueChanged", "valueSet"))
        out = self.cached(build)
        self.assertEqual(self.moc_runs(), 3)
        self.assertIn("valueSet", self.read(out))
        self.assertEqual((self.read(out), self.read(out + ".d")), self.plain(build))

    def test_other_options_or_a_build_folder_at_another_depth_are_other_entries(self):
        self.cached(os.path.join(self.src, "build"))
        self.cached(os.path.join(self.src, "build"), extra=["-DEXTRA"])
        self.assertEqual(self.moc_runs(), 2)
        deeper = os.path.join(self.src, "out", "build")
        out = self.cached(deeper)
        self.assertEqual(self.moc_runs(), 3)
        self.assertEqual(self.read(out), self.plain(deeper)[0])

    def test_turned_off_or_other_calls_run_moc_as_it_is(self):
        build = os.path.join(self.src, "build")
        self.cached(build, env={"KWO_MOC_CACHE": "0"})
        self.cached(build, env={"KWO_MOC_CACHE": "0"})
        self.assertEqual(self.moc_runs(), 2)
        self.assertFalse(os.path.exists(self.cache))
        status = subprocess.call([sys.executable, SCRIPT, self.counting_moc, self.src, build, "--", "-v"],
                                 stdout=subprocess.DEVNULL)
        self.assertEqual(status, 0)
        self.assertEqual(self.moc_runs(), 3)

    def test_a_failing_moc_fails_the_call_and_leaves_no_entry(self):
        self.write(self.header, HEADER.replace("Q_OBJECT", "Q_OBJECT\n    Q_PROPERTY(int)"))
        args, _ = self.args(os.path.join(self.src, "build"))
        status = subprocess.call([sys.executable, SCRIPT, self.counting_moc, self.src,
                                  os.path.join(self.src, "build"), "--"] + args,
                                 env=self.environment(), stderr=subprocess.DEVNULL)
        self.assertNotEqual(status, 0)
        self.assertFalse(any(name.endswith(".json") for _, _, names in os.walk(self.cache) for name in names))


if __name__ == "__main__":
    SCRIPT, MOC = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
