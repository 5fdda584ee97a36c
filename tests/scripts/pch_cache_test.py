#!/usr/bin/env python3
"""scripts/pch-cache.py against the real clang, on small precompiled headers
made as CMake makes them, in clones of a tiny checkout.

    pch_cache_test.py SCRIPT CLANG
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
CLANG = None


class PchCacheTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kwo-pch-cache-")
        self.cache = os.path.join(self.tmp, "cache")
        # A compiler that counts the sets it makes.
        self.runs = os.path.join(self.tmp, "runs")
        self.compiler = os.path.join(self.tmp, "clang++")
        with open(self.compiler, "w") as f:
            f.write('#!/bin/sh\ncase " $* " in *" -emit-pch "*) echo run >> "%s";; esac\nexec "%s" "$@"\n'
                    % (self.runs, CLANG))
        os.chmod(self.compiler, 0o755)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def compiler_runs(self):
        if not os.path.exists(self.runs):
            return 0
        with open(self.runs) as f:
            return len(f.read().splitlines())

    def clone(self, name, value="1", define=None, env=None, own_header=False):
        """A checkout and its build folder holding the set's header and source
        as CMake writes them; the set includes a system header (of a folder
        outside the clones, whose value it is given) and, with own_header, one
        of the checkout. Makes the set through the script and returns (build
        folder, checksum)."""
        root = os.path.join(self.tmp, name)
        build = os.path.join(root, "build")
        system = os.path.join(self.tmp, "system")
        os.makedirs(os.path.join(root, "include"))
        os.makedirs(build)
        os.makedirs(system, exist_ok=True)
        shared = os.path.join(system, "Shared.h")
        text = "#pragma once\ninline int sharedValue() { return %s; }\n" % value
        if not os.path.exists(shared) or self.read(shared) != text:
            self.write(shared, text)  # a system header changes only when its content does
        self.write(os.path.join(root, "include", "Own.h"), "#pragma once\ninline int ownValue() { return 3; }\n")
        header = os.path.join(build, "set.hxx")
        self.write(header, "#include <Shared.h>\n#include <vector>\n" + ("#include <Own.h>\n" if own_header else ""))
        self.write(header + ".cxx", "/* generated */\n")
        command = [self.compiler, "-std=c++17", "-isystem", system, "-I" + os.path.join(root, "include"),
                   "-Xclang", "-fmodules-embed-all-files", "-Xclang", "-emit-pch",
                   "-Xclang", "-include", "-Xclang", header, "-x", "c++-header",
                   "-MD", "-MT", "set.hxx.pch", "-MF", "set.hxx.pch.d", "-o", "set.hxx.pch", "-c", header + ".cxx"]
        if define:
            command.insert(1, "-D" + define)
        self.launch(root, build, command, env)
        with open(os.path.join(build, "set.hxx.pch.sum")) as f:
            return build, f.read()

    def write(self, path, text):
        with open(path, "w") as f:
            f.write(text)

    def read(self, path):
        with open(path) as f:
            return f.read()

    def launch(self, root, build, command, env=None):
        # The cache is on unless a case turns it off, whatever the caller's
        # environment says (the README's switch turns it off for a build).
        environment = dict(os.environ, KWO_PCH_CACHE_DIR=self.cache, KWO_PCH_CACHE="1")
        environment.update(env or {})
        subprocess.run([sys.executable, SCRIPT, root, build, "--"] + command, cwd=build, env=environment,
                       check=True)

    def test_a_set_made_once_serves_a_second_clone_after_the_first_is_gone(self):
        first, first_sum = self.clone("first")
        self.assertEqual(self.compiler_runs(), 1)
        shutil.rmtree(os.path.dirname(first))

        second, second_sum = self.clone("a-clone-with-a-longer-name")
        self.assertEqual(self.compiler_runs(), 1)  # taken from the cache
        self.assertEqual(first_sum, second_sum)
        self.assertRegex(second_sum, r"^[0-9a-f]{64}\n$")
        with open(os.path.join(second, "set.hxx.pch.d")) as f:
            depfile = f.read()
        self.assertIn(os.path.join(self.tmp, "system", "Shared.h"), depfile)
        self.assertNotIn("/first/", depfile)

        # A source of the second clone compiles against it, through the
        # script as CMake runs every compile of the set's target, and is
        # preprocessed against it (the compiler cache's fallback); neither
        # names a file of the first clone.
        source = os.path.join(second, "use.cpp")
        with open(source, "w") as f:
            f.write("int use() { std::vector<int> v(2); return sharedValue() + int(v.size()); }\n")
        use_set = [self.compiler, "-std=c++17", "-Xclang", "-include-pch", "-Xclang",
                   os.path.join(second, "set.hxx.pch")]
        self.launch(os.path.dirname(second), second,
                    use_set + ["-MD", "-MF", source + ".d", "-c", source, "-o", source + ".o"])
        self.assertTrue(os.path.exists(source + ".o"))
        with open(source + ".d") as f:
            self.assertNotIn("/first/", f.read())
        subprocess.run(use_set + ["-E", source, "-o", os.devnull], cwd=second, check=True)

    def test_a_damaged_set_in_the_cache_is_made_again_and_its_entry_replaced(self):
        _, whole = self.clone("whole")
        sets = [os.path.join(folder, name) for folder, _, names in os.walk(self.cache)
                for name in names if name.endswith(".pch")]
        self.assertEqual(len(sets), 1)
        good = self.read_bytes(sets[0])
        for name, damage in [("short", good[:len(good) // 2]), ("flipped", good[:-1] + bytes([good[-1] ^ 1]))]:
            with self.subTest(name):
                with open(sets[0], "wb") as f:
                    f.write(damage)  # a power loss cut it, or the disk changed it
                runs = self.compiler_runs()
                build, total = self.clone(name)
                self.assertEqual(self.compiler_runs(), runs + 1)  # not served: made again
                self.assertEqual(total, whole)
                # The entry is whole again: it holds the set just made.
                self.assertEqual(self.read_bytes(sets[0]), self.read_bytes(os.path.join(build, "set.hxx.pch")))
                good = self.read_bytes(sets[0])

    def read_bytes(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_what_the_set_is_made_from_changes_its_checksum_and_makes_it_again(self):
        _, base = self.clone("base")
        for name, changed in [("header", dict(value="2")), ("macro", dict(define="KWO_SET_MACRO=1"))]:
            with self.subTest(name):
                runs = self.compiler_runs()
                self.assertNotEqual(base, self.clone(name, **changed)[1])
                self.assertEqual(self.compiler_runs(), runs + 1)

    def test_a_set_made_without_the_cache_or_from_the_checkouts_own_files_is_made_in_every_clone(self):
        for name, options in [("off", dict(env=dict(KWO_PCH_CACHE="0"))), ("own", dict(own_header=True))]:
            with self.subTest(name):
                runs = self.compiler_runs()
                _, first = self.clone(name + "-first", **options)
                _, second = self.clone(name + "-second", **options)
                self.assertEqual(self.compiler_runs(), runs + 2)
                self.assertEqual(first, second)
        self.assertFalse(os.path.exists(self.cache) and any(
            name.endswith(".json") for _, _, names in os.walk(self.cache) for name in names))


if __name__ == "__main__":
    SCRIPT, CLANG = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1])
