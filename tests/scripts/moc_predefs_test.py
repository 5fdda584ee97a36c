#!/usr/bin/env python3
"""The build's kwo-moc-predefs (cmake/KWOMocCache.cmake) against the
compiler's own predefined macros, asked with the same definitions: moc must
see every macro with the value the compiler gives it.

    moc_predefs_test.py SCRIPT COMPILER_PREDEFINES_COMMAND...
"""
import subprocess
import sys
import unittest

SCRIPT = None
COMPILER = None


def macros(command):
    """The macros a "-dM"-style output defines, the last definition of a
    name winning as in a preprocessor."""
    output = subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            universal_newlines=True).stdout
    found = {}
    for line in output.splitlines():
        if not line.startswith("#define "):
            continue
        parts = line.split(" ", 2)
        found[parts[1]] = parts[2] if len(parts) > 2 else ""
    return found


class MocPredefsTest(unittest.TestCase):
    def test_the_compilers_macros_and_the_calls_definitions(self):
        cases = [
            [],
            ["-DQT_CORE_LIB", "-DQT_NO_DEBUG", "-I/usr/include", "-DKWO_LIBRARY"],
            ["-DVALUE=a=b", "-DEMPTY=", "-DCALL(x)=((x)+1)", "-DTEXT=\"two words\""],
            # A definition that replaces one of the compiler's.
            ["-D__STDC_HOSTED__=0", "-D__OPTIMIZE__"],
        ]
        for definitions in cases:
            with self.subTest(definitions=definitions):
                expected = macros(COMPILER + definitions)
                got = macros([SCRIPT] + definitions)
                self.assertGreater(len(expected), 100)
                self.assertEqual(got, expected)


if __name__ == "__main__":
    SCRIPT, COMPILER = sys.argv[1], sys.argv[2:]
    unittest.main(argv=sys.argv[:1])
