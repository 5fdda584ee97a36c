#!/usr/bin/env python3
"""The links of the layers are held by the build: small CMake projects with
their own layers file, made with the tree's cmake/KWOLayerCheck.cmake, are
configured by the build's own cmake, generator and compiler. A project whose
targets keep the order configures; each planted link or source of a folder
above (or beside) its target's, however it is written, stops the configure
step with the module's report of exactly that fault. The plants build
nothing: the compiler is given as the build identified it, not tested again.

    layer_links_build_test.py CMAKE GENERATOR CXX_COMPILER CXX_COMPILER_ID MODULE
"""
import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # the helper below leaves no cache in the source tree
from planted_tree import PlantedTreeTest  # noqa: E402

CMAKE = GENERATOR = COMPILER = COMPILER_ID = MODULE = None

LAYERS = """# bottom-up
libs/base
libs/mid
client/low client/side client/top/sub
client/top
bench
"""

# The project's folders; the top file includes the module before any
# target is made and checks at its end.
TOP = """cmake_minimum_required(VERSION 3.25)
project(plant LANGUAGES CXX)
include({module})
set(UPPER_LINKS low)
add_subdirectory(libs/base)
add_subdirectory(libs/mid)
add_subdirectory(client)
add_subdirectory(bench)
add_subdirectory(tests)
kwo_check_layers(${{CMAKE_SOURCE_DIR}}/layers.txt)
"""

# A tree that keeps the order: a target made by a function, links down
# through an alias, an interface library and generator expressions, a link
# written in another folder than its target's, an imported library of the
# system (made in a folder, seen below it), a program in the client's root
# above its top line, the benchmarks over every layer, and tests that link
# anything.
TREE = {
    "libs/base/CMakeLists.txt": "add_library(base STATIC base.cpp)\n",
    "libs/base/base.cpp": "int base() { return 1; }\n",
    "libs/mid/CMakeLists.txt": ("function(add_mid name)\n  add_library(${name} STATIC mid.cpp)\n"
                                "  target_link_libraries(${name} PUBLIC base)\nendfunction()\nadd_mid(mid)\n"),
    "libs/mid/mid.cpp": "int mid() { return 2; }\n",
    "client/CMakeLists.txt": ("add_library(System::plain SHARED IMPORTED)\n"
                              "set_target_properties(System::plain PROPERTIES IMPORTED_LOCATION /usr/lib/libplain.so)\n"
                              "add_subdirectory(low)\nadd_subdirectory(side)\nadd_subdirectory(top)\n"
                              "add_library(appcore STATIC main.cpp)\ntarget_link_libraries(appcore PUBLIC top)\n"
                              "add_executable(app main.cpp)\ntarget_link_libraries(app PRIVATE appcore)\n"),
    "client/main.cpp": "int main() { return 0; }\n",
    "client/low/CMakeLists.txt": ("add_library(low STATIC low.cpp)\nadd_library(kwo::low ALIAS low)\n"
                                  "target_link_libraries(low PUBLIC mid System::plain)\n"),
    "client/low/low.cpp": "int low() { return 3; }\n",
    "client/side/CMakeLists.txt": ("add_library(side INTERFACE)\n"
                                   "target_link_libraries(side INTERFACE $<LINK_ONLY:base>)\n"),
    "client/top/CMakeLists.txt": ("add_subdirectory(sub)\nadd_library(top STATIC top.cpp)\n"
                                  "target_link_libraries(top PRIVATE kwo::low side \"$<$<CONFIG:Release>:sub>\")\n"
                                  "target_link_libraries(sub PRIVATE mid)\n"),
    "client/top/top.cpp": "int top() { return 4; }\n",
    "client/top/sub/CMakeLists.txt": "add_library(sub STATIC sub.cpp)\n",
    "client/top/sub/sub.cpp": "int sub() { return 5; }\n",
    "bench/CMakeLists.txt": ("add_library(benchsupport STATIC support.cpp)\n"
                             "add_executable(measure measure.cpp)\n"
                             "target_link_libraries(measure PRIVATE benchsupport appcore base)\n"),
    "bench/support.cpp": "int support() { return 6; }\n",
    "bench/measure.cpp": "int main() { return 0; }\n",
    "tests/CMakeLists.txt": ("add_executable(test_all test.cpp)\n"
                             "target_link_libraries(test_all PRIVATE base top appcore benchsupport)\n"),
    "tests/test.cpp": "int main() { return 0; }\n",
    "layers.txt": LAYERS,
}

BASE = "add_library(base STATIC base.cpp)\n"


def base_links(*lines):
    """libs/base's file, its library linking as the lines say."""
    return {"libs/base/CMakeLists.txt": BASE + "".join(line + "\n" for line in lines)}


LOW = "client/low (client layer 1)"
SIDE = "client/side (client layer 1)"
TOP_FOLDER = "client/top (client layer 2)"
BASE_FOLDER = "its own folder libs/base (below the client)"

# name, files added to the tree or replaced, the report's lines.
CASES = [
    ("clean", {}, []),
    ("link named directly", base_links("target_link_libraries(base PUBLIC m PRIVATE low)"),
     ["base links low of %s, above %s" % (LOW, BASE_FOLDER)]),
    ("link named in a variable", base_links("set(links mid)", "list(APPEND links ${UPPER_LINKS})",
                                            "target_link_libraries(base PRIVATE ${links})"),
     ["base links mid of libs/mid (below the client), above %s" % BASE_FOLDER,
      "base links low of %s, above %s" % (LOW, BASE_FOLDER)]),
    ("target name expression", base_links("target_link_libraries(base PRIVATE $<TARGET_NAME:low>)"),
     ["base links low of %s, above %s" % (LOW, BASE_FOLDER)]),
    ("configuration expression", base_links('target_link_libraries(base PRIVATE "$<$<CONFIG:Release>:top>")'),
     ["base links top of %s, above %s" % (TOP_FOLDER, BASE_FOLDER)]),
    ("link-only expression", base_links("target_link_libraries(base INTERFACE $<LINK_ONLY:kwo::low>)"),
     ["base links low of %s, above %s" % (LOW, BASE_FOLDER)]),
    ("target file expression", base_links("target_link_libraries(base PRIVATE $<TARGET_FILE:top>)"),
     ["base links top of %s, above %s" % (TOP_FOLDER, BASE_FOLDER)]),
    ("link written in the folder above", {"client/top/CMakeLists.txt": TREE["client/top/CMakeLists.txt"]
                                          + "target_link_libraries(base PRIVATE top)\n"},
     ["base links top of %s, above %s" % (TOP_FOLDER, BASE_FOLDER)]),
    ("link of a target made by a function",
     {"libs/mid/CMakeLists.txt": TREE["libs/mid/CMakeLists.txt"].replace("PUBLIC base", "PUBLIC base side")},
     ["mid links side of %s, above its own folder libs/mid (below the client)" % SIDE]),
    ("link of the whole folder", {"libs/mid/CMakeLists.txt": "link_libraries(low)\n" + TREE["libs/mid/CMakeLists.txt"]},
     ["mid links low of %s, above its own folder libs/mid (below the client)" % LOW]),
    ("link sideways", {"client/side/CMakeLists.txt": "add_library(side INTERFACE)\n"
                                                     "target_link_libraries(side INTERFACE low)\n"},
     ["side links low of %s, beside its own folder %s" % (LOW, SIDE)]),
    ("listed subfolder apart from its parent",
     {"client/top/sub/CMakeLists.txt": "add_library(sub STATIC sub.cpp)\ntarget_link_libraries(sub PUBLIC top)\n"},
     ["sub links top of %s, above its own folder client/top/sub (client layer 1)" % TOP_FOLDER]),
    ("link of the client's root", {"client/top/CMakeLists.txt": TREE["client/top/CMakeLists.txt"]
                                   + "target_link_libraries(top PRIVATE appcore)\n"},
     ["top links appcore of client (top of client, above client layer 2), above its own folder %s" % TOP_FOLDER]),
    ("link of the benchmarks", base_links("target_link_libraries(base PRIVATE benchsupport)"),
     ["base links benchsupport of bench (above the client), above %s" % BASE_FOLDER]),
    ("imported file of a library above",
     base_links("add_library(lowfile STATIC IMPORTED)",
                "set_target_properties(lowfile PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/client/low/liblow.a)",
                "target_link_libraries(base PRIVATE lowfile)"),
     ["base links low (through lowfile, the build folder's client/low/liblow.a) of %s, above %s" % (
         LOW, BASE_FOLDER)]),
    ("imported file of a configuration",
     base_links("add_library(topfile SHARED IMPORTED)",
                "set_target_properties(topfile PROPERTIES IMPORTED_CONFIGURATIONS RELEASE",
                "  IMPORTED_LOCATION_RELEASE /elsewhere/libtop.so.1)",
                "target_link_libraries(base PRIVATE topfile)"),
     ["base links top (through topfile, /elsewhere/libtop.so.1) of %s, above %s" % (TOP_FOLDER, BASE_FOLDER)]),
    ("imported interface leading above",
     base_links("add_library(upper INTERFACE IMPORTED)",
                "set_target_properties(upper PROPERTIES INTERFACE_LINK_LIBRARIES \"System::plain;$<LINK_ONLY:top>\")",
                "add_library(upper::alias ALIAS upper)",
                "target_link_libraries(base PRIVATE upper::alias)"),
     ["base links top (through upper::alias) of %s, above %s" % (TOP_FOLDER, BASE_FOLDER)]),
    ("imported library of the build folder",
     base_links("add_library(odd UNKNOWN IMPORTED GLOBAL)",
                "set_target_properties(odd PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/odd/libodd.so)",
                "target_link_libraries(base PRIVATE odd)"),
     ["base links the build folder's odd/libodd.so (through odd), a file that no target of the tree makes, "
      "from %s" % BASE_FOLDER]),
    ("file path and flag", base_links("target_link_libraries(base PRIVATE ${CMAKE_BINARY_DIR}/client/top/libtop.a)",
                                      "target_link_libraries(base PRIVATE -lsub)"),
     ["base links top (through the build folder's client/top/libtop.a) of %s, above %s" % (TOP_FOLDER, BASE_FOLDER),
      "base links -lsub of client/top/sub (client layer 1), above %s" % BASE_FOLDER]),
    ("source of a folder above",
     {"libs/base/CMakeLists.txt": ("add_library(base STATIC base.cpp ../../client/side/side.h)\n"
                                   "set(more ${CMAKE_SOURCE_DIR}/client/low/low.cpp)\n"
                                   "target_sources(base PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/base.h ${more})\n"),
      "libs/base/base.h": "#pragma once\n", "client/side/side.h": "#pragma once\n"},
     ["base compiles client/side/side.h of %s, above %s" % (SIDE, BASE_FOLDER),
      "base compiles client/low/low.cpp of %s, above %s" % (LOW, BASE_FOLDER)]),
    ("objects of a library above",
     dict(base_links("target_sources(base PRIVATE $<TARGET_OBJECTS:lowparts>)"),
          **{"client/low/CMakeLists.txt": (TREE["client/low/CMakeLists.txt"]
                                           + "add_library(lowparts OBJECT low.cpp)\n")}),
     ["base links lowparts of %s, above %s" % (LOW, BASE_FOLDER)]),
]

REPORT = re.compile(r"A target links or compiles what lies above its own folder, or beside it, in\s+"
                    r"the layers of layers.txt:\n\n((?:    .*\n)+)")


class LayerLinksBuildTest(PlantedTreeTest):
    def configure(self, root):
        """Configures the project below root in a build folder of its own:
        the status and cmake's messages."""
        build = os.path.join(root, "build")
        run = subprocess.run([CMAKE, "-S", root, "-B", build, "-G", GENERATOR,
                              "-DCMAKE_CXX_COMPILER=" + COMPILER, "-DCMAKE_CXX_COMPILER_ID=" + COMPILER_ID,
                              "-DCMAKE_CXX_COMPILER_ID_RUN=ON", "-DCMAKE_CXX_COMPILER_FORCED=ON",
                              "-DCMAKE_BUILD_TYPE=Release"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
        return run.returncode, run.stdout

    def test_cases(self):
        for name, files, report in CASES:
            with self.subTest(name):
                root = os.path.join(self.tmp, name.replace(" ", "-"))
                tree = dict(TREE, **{"CMakeLists.txt": TOP.format(module=MODULE)})
                self.plant(root, dict(tree, **files))
                status, output = self.configure(root)
                if not report:
                    self.assertEqual(status, 0, output)
                    continue
                self.assertNotEqual(status, 0, output)
                found = REPORT.search(output)
                self.assertIsNotNone(found, output)
                self.assertEqual([line.strip() for line in found.group(1).splitlines()], report)


if __name__ == "__main__":
    CMAKE, GENERATOR, COMPILER, COMPILER_ID, MODULE = sys.argv[1:6]
    unittest.main(argv=sys.argv[:1])
