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

# A split class beside its header and in another folder (named by its path
# in the header's listing), a class of its own whose name starts like it, an
# exported header with its sources elsewhere and a nested private class with
# a header of its own; mentions in comments, strings (raw ones too), calls
# and a constructor's initialisers are no definitions, nor is a member
# defaulted where the class's implementation is.
TREE = {
    "client/room/Room.h": ("#pragma once\n// Defined in Room.cpp, RoomEvents.cpp and\n// client/lobby/RoomLobby.cpp.\n"
                           "class Room\n{\n    // Not RoomHelper.cpp, a class of its own.\n};\n"),
    "client/room/Room.cpp": '#include "Room.h"\nRoom::Room() {}\n',
    "client/room/RoomEvents.cpp": "void\nRoom::onEvent(int code)\n{\n}\n",
    "client/room/RoomHelper.h": "#pragma once\nclass RoomHelper {};\n",
    "client/room/RoomHelper.cpp": ('// Room::onEvent() is not defined here.\n'
                                   'static const char *text = "\\nRoom::leave(";\n'
                                   'static const char *json = R"({\n    Room::wait(\n)";\n'
                                   "int RoomHelper::count = 0;\n"
                                   "void RoomHelper::run()\n{\n    Room::create();\n}\n"
                                   "RoomHelper::RoomHelper()\n    : m_room(0,\n             Room::make())\n{\n}\n"),
    # A member of the class in another folder, named by its path; one
    # defined as the compiler would, which is no job of the class.
    "client/lobby/RoomLobby.cpp": "namespace lobby {\n    void Room::enterLobby() {}\n}\n",
    "client/lobby/Lobby.cpp": "Room::~Room() = default;\n",
    "include/bridge/Bridge.h": ("#pragma once\n// Its members are defined in libs/bridge: Bridge.cpp and\n"
                                "// BridgeMedia.cpp.\nclass Bridge {};\n"),
    "libs/bridge/Bridge.cpp": "Bridge::~Bridge() {}\n",
    "libs/bridge/BridgeMedia.cpp": "bool Bridge::operator==(const Bridge &) const { return true; }\n",
    "libs/bridge/BridgePrivate.h": "#pragma once\n// Split over Bridge.cpp and BridgePlayback.cpp.\n",
    "libs/bridge/BridgePlayback.cpp": "void Bridge::Private::play() {}\n",
}

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("unnamed source", {"client/room/RoomSlots.cpp": "namespace {\n}\nvoid Room::onSlot() {}\n"},
     ["client/room/RoomSlots.cpp: defines members of Room, but the listing of client/room/Room.h does not name it"]),
    ("templated member with its return type apart",
     {"client/room/RoomTemplates.cpp": "template <typename T>\nstd::vector<Room::Item>\nRoom::items(T) const\n{\n}\n"},
     ["client/room/RoomTemplates.cpp: defines members of Room, but the listing of client/room/Room.h "
      "does not name it"]),
    ("named file missing", {"client/room/Room.h": ("#pragma once\n// Defined in Room.cpp, RoomEvents.cpp,\n"
                                                   "// RoomGone.cpp and client/lobby/RoomLobby.cpp.\n")},
     ["client/room/Room.h:3: names RoomGone.cpp, which is not in client/room"]),
    ("source in another folder", {"client/lobby/RoomJobs.cpp": "void Room::runJob() {}\n"},
     ["client/lobby/RoomJobs.cpp: defines members of Room, but the listing of client/room/Room.h "
      "does not name it by its path"]),
    ("indented definition",
     {"client/room/RoomIndented.cpp": "namespace room {\n    int Room::indented() { return 1; }\n}\n"},
     ["client/room/RoomIndented.cpp: defines members of Room, but the listing of client/room/Room.h does not name it"]),
    ("source named outside the listing",
     {"client/room/Room.h": TREE["client/room/Room.h"].replace("RoomHelper.cpp, a class of its own", "RoomOld.cpp"),
      "client/room/RoomOld.cpp": "void Room::old() {}\n"},
     ["client/room/RoomOld.cpp: defines members of Room, but the listing of client/room/Room.h does not name it"]),
    ("named path missing", {"client/room/RoomHelper.h": "// See libs/bridge/Bridge.cpp and libs/gone/Gone.cpp.\n"},
     ["client/room/RoomHelper.h:1: names libs/gone/Gone.cpp, which does not exist"]),
    ("exported header", {"libs/bridge/BridgeDevices.cpp": "Bridge::Bridge(int) {}\n"},
     ["libs/bridge/BridgeDevices.cpp: defines members of Bridge, but the listing of include/bridge/Bridge.h "
      "does not name it"]),
    ("nested class", {"libs/bridge/BridgeTimer.cpp": "int Bridge::Private::ticks = 0;\n"},
     ["libs/bridge/BridgeTimer.cpp: defines members of Bridge::Private, "
      "but the listing of libs/bridge/BridgePrivate.h does not name it"]),
]


class CheckSplitClassesTest(PlantedTreeTest):
    def test_cases(self):
        self.assertCases(SCRIPT, TREE, CASES)


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
