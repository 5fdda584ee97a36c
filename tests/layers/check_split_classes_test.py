#!/usr/bin/env python3
"""tests/layers/check_split_classes.py on a small tree in a temporary folder:
a clean tree passes, and each planted fault is reported with its file.

    check_split_classes_test.py SCRIPT
"""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # the helper below leaves no cache in the source tree
from planted_tree import PlantedTreeTest  # noqa: E402

SCRIPT = None

# A split class beside its header, a class of its own whose name starts like
# it, an exported header with its sources elsewhere and a nested private
# class with a header of its own; mentions in comments, strings and calls
# are no definitions.
TREE = {
    "client/room/Room.h": "#pragma once\n// Defined in Room.cpp and RoomEvents.cpp.\nclass Room {};\n",
    "client/room/Room.cpp": '#include "Room.h"\nRoom::Room() {}\n',
    "client/room/RoomEvents.cpp": "void\nRoom::onEvent(int code)\n{\n}\n",
    "client/room/RoomHelper.h": "#pragma once\nclass RoomHelper {};\n",
    "client/room/RoomHelper.cpp": ('// Room::onEvent() is not defined here.\n'
                                   'static const char *text = "\\nRoom::leave(";\n'
                                   "int RoomHelper::count = 0;\n"
                                   "void RoomHelper::run()\n{\n    Room::create();\n}\n"),
    "include/bridge/Bridge.h": "#pragma once\n// Bridge.cpp and BridgeMedia.cpp in libs/bridge.\nclass Bridge {};\n",
    "libs/bridge/Bridge.cpp": "Bridge::~Bridge() {}\n",
    "libs/bridge/BridgeMedia.cpp": "bool Bridge::operator==(const Bridge &) const { return true; }\n",
    "libs/bridge/BridgePrivate.h": "#pragma once\n// Bridge.cpp and BridgePlayback.cpp.\n",
    "libs/bridge/BridgePlayback.cpp": "void Bridge::Private::play() {}\n",
}

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("unnamed source", {"client/room/RoomSlots.cpp": "namespace {\n}\nvoid Room::onSlot() {}\n"},
     ["client/room/RoomSlots.cpp: defines members of Room, but client/room/Room.h does not name it"]),
    ("templated member with its return type apart",
     {"client/room/RoomTemplates.cpp": "template <typename T>\nstd::vector<Room::Item>\nRoom::items(T) const\n{\n}\n"},
     ["client/room/RoomTemplates.cpp: defines members of Room, but client/room/Room.h does not name it"]),
    ("named file missing", {"client/room/Room.h": "#pragma once\n// Room.cpp, RoomEvents.cpp,\n// RoomGone.cpp.\n"},
     ["client/room/Room.h:3: names RoomGone.cpp, which is not in client/room"]),
    ("named path missing", {"client/room/RoomHelper.h": "// See libs/bridge/Bridge.cpp and libs/gone/Gone.cpp.\n"},
     ["client/room/RoomHelper.h:1: names libs/gone/Gone.cpp, which does not exist"]),
    ("exported header", {"libs/bridge/BridgeDevices.cpp": "Bridge::Bridge(int) {}\n"},
     ["libs/bridge/BridgeDevices.cpp: defines members of Bridge, but include/bridge/Bridge.h does not name it"]),
    ("nested class", {"libs/bridge/BridgeTimer.cpp": "int Bridge::Private::ticks = 0;\n"},
     ["libs/bridge/BridgeTimer.cpp: defines members of Bridge::Private, "
      "but libs/bridge/BridgePrivate.h does not name it"]),
]


class CheckSplitClassesTest(PlantedTreeTest):
    def test_cases(self):
        self.assertCases(SCRIPT, TREE, CASES)


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
