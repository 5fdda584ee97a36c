#!/usr/bin/env python3
"""scripts/precompiled-sum.py against the real clang, on small precompiled
headers made in two clones of a tiny checkout.

    precompiled_sum_test.py SCRIPT CLANG
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
CLANG = None


class PrecompiledSumTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kwo-precompiled-sum-")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def clone(self, name, value="1", define=None):
        """A checkout with a header the set includes, and its build folder
        holding the set's own header, as CMake writes it."""
        root = os.path.join(self.tmp, name)
        build = os.path.join(root, "build")
        os.makedirs(os.path.join(root, "include"))
        os.makedirs(build)
        with open(os.path.join(root, "include", "Shared.h"), "w") as f:
            f.write("#pragma once\ninline int sharedValue() { return %s; }\n" % value)
        header = os.path.join(build, "set.hxx")
        with open(header, "w") as f:
            f.write("#include <Shared.h>\n#include <vector>\n")
        pch = header + ".pch"
        command = [CLANG, "-std=c++17", "-I", os.path.join(root, "include"), "-Xclang", "-fno-pch-timestamp",
                   "-x", "c++-header", header, "-o", pch]
        if define:
            command.insert(1, "-D" + define)
        subprocess.run(command, check=True)
        subprocess.run([sys.executable, SCRIPT, CLANG, pch, root, build], check=True)
        with open(pch + ".sum") as f:
            return f.read()

    def test_the_same_set_made_in_two_clones_has_one_checksum(self):
        first = self.clone("first")
        second = self.clone("a-clone-with-a-longer-name")
        self.assertEqual(first, second)
        self.assertRegex(first, r"^[0-9a-f]{64}\n$")

    def test_what_the_set_holds_changes_its_checksum(self):
        base = self.clone("base")
        for name, changed in [("header", dict(value="2")), ("macro", dict(define="KWO_SET_MACRO=1"))]:
            with self.subTest(name):
                self.assertNotEqual(base, self.clone(name, **changed))


if __name__ == "__main__":
    SCRIPT, CLANG = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
