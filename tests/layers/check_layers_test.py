#!/usr/bin/env python3
"""tests/layers/check_layers.py on a small tree in a temporary folder: a clean
tree passes, and each planted fault is reported with its file and line.

    check_layers_test.py SCRIPT
"""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # the helper below leaves no cache in the source tree
from planted_tree import PlantedTreeTest  # noqa: E402

SCRIPT = None

LAYERS = """# bottom-up
libs/base sdk/core plugins/plug tools/kit
libs/mid=include/midapi updater
client/low client/side client/top/sub
client/top
bench
"""

BANNER = """//
// This file is not part of the Core API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version.
//
"""

# A tree that keeps the order (a fault names the client's layers as the map
# does, from the client's bottom, and the others below or above it): bare names, exported headers (claimed and
# named after their folder), includes of elsewhere, a commented-out include,
# a file in the client's root and one in a parent of a listed folder; a
# plug-in, a tool, the updater and a benchmark; the SDK's interface and
# internal headers (in private/ or marked by the banner alone) and a header
# of its own folder, used by the SDK, by the benchmarks and by each other.
TREE = {
    "libs/base/Base.h": "#pragma once\n#include <string>\n",
    "libs/base/Base.cpp": '#include "Base.h"\n/*\n#include "top/Top.h"\n*/\n',
    "libs/base/Shared.h": "#pragma once\n",
    "include/base/BaseApi.h": "#pragma once\n",
    "include/midapi/Mid.h": "#pragma once\n",
    "libs/mid/Mid.cpp": '#include "Base.h"\n#include <base/BaseApi.h>\n#include <midapi/Mid.h>\n#include "Shared.h"\n',
    "client/low/Low.h": '#pragma once\n#include <QWidget>\n#include "ui_Low.h"\n#include <midapi/Mid.h>\n',
    "client/low/Low.cpp": '#include "Low.h"\n#include "moc_Low.cpp"\n',
    "client/side/Side.h": "#pragma once\n",
    "client/top/Top.h": '#pragma once\n#include "low/Low.h"\n#include "../side/Side.h"\n#include <Shared.h>\n',
    "client/top/Shared.h": "#pragma once\n",
    "client/top/sub/Sub.cpp": '#include "Mid.h"\n',
    "client/main.cpp": '#include "top/Top.h"\n',
    "plugins/plug/Plug.h": "#pragma once\n",
    "tools/kit/Kit.h": "#pragma once\n#include <string>\n",
    "updater/Up.h": "#pragma once\n",
    "updater/Up.cpp": '#include "updater/Up.h"\n#include "Up.h"\n#include <base/Base.h>\n',
    "bench/Measure.h": '#pragma once\n#include "top/Top.h"\n#include <core/private/Inner.h>\n#include "core/Core.h"\n',
    "include/core/Api.h": "#pragma once\n",
    "include/core/private/Inner.h": BANNER + '#pragma once\n#include "core/Api.h"\n',
    "include/core/Helper.h": BANNER + '#pragma once\n#include "private/Inner.h"\n',
    "sdk/core/Core.h": "#pragma once\n",
    "sdk/core/Core.cpp": ('#include <core/Api.h>\n#include <core/private/Inner.h>\n#include "core/Helper.h"\n'
                          '#include "Core.h"\n'),
    # The SDK's interface headers; the others of its folders are internal.
    "tests/layers/public_headers.txt": "# the SDK's\ninclude/core/Api.h\n",
}

# name, files added to the tree or replaced, the report.
CASES = [
    ("clean", {}, []),
    ("upward", {"libs/base/Base.cpp": '#include "Base.h"\n/*\n#include "low/Low.h"\n*/\n#include "top/Top.h"\n'},
     ["libs/base/Base.cpp:5: includes top/Top.h from client/top (client layer 2), "
      "above its own folder libs/base (below the client)"]),
    ("sideways", {"client/low/Low.cpp": '#include "Low.h"\n\n#include "side/Side.h"\n'},
     ["client/low/Low.cpp:3: includes side/Side.h from client/side (client layer 1), "
      "beside its own folder client/low (client layer 1)"]),
    ("exported header claimed by its folder", {"libs/base/Base.h": "#include <midapi/Mid.h>\n"},
     ["libs/base/Base.h:1: includes midapi/Mid.h from libs/mid (below the client), "
      "above its own folder libs/base (below the client)"]),
    ("exported header named after its folder",
     {"include/top/TopApi.h": "#pragma once\n", "libs/mid/Mid.h": "#include <top/TopApi.h>\n"},
     ["libs/mid/Mid.h:1: includes top/TopApi.h from client/top (client layer 2), "
      "above its own folder libs/mid (below the client)"]),
    ("bare name", {"libs/mid/Mid.cpp": '#include "Low.h"\n'},
     ["libs/mid/Mid.cpp:1: includes Low.h from client/low (client layer 1), "
      "above its own folder libs/mid (below the client)"]),
    # Shared.h of libs/base would be allowed; the client's own one is meant.
    ("bare name of two folders", {"client/low/Low.cpp": '#include "Shared.h"\n'},
     ["client/low/Low.cpp:1: includes Shared.h from client/top (client layer 2), "
      "above its own folder client/low (client layer 1)"]),
    ("listed subfolder apart from its parent", {"client/top/sub/Sub.cpp": '#include "../Top.h"\n'},
     ["client/top/sub/Sub.cpp:1: includes ../Top.h from client/top (client layer 2), "
      "above its own folder client/top/sub (client layer 1)"]),
    ("unlisted folders", {"client/extra/Extra.cpp": '#include "top/Top.h"\n',
                          "include/other/Other.h": "#pragma once\n",
                          "client/side/Side.h": "#include <other/Other.h>\n"},
     ["client/extra: folder not in the layer order (client/extra/Extra.cpp)",
      "include/other: folder not in the layer order (client/side/Side.h:1)"]),
    ("plug-in", {"plugins/plug/Plug.cpp": '#include "low/Low.h"\n'},
     ["plugins/plug/Plug.cpp:1: includes low/Low.h from client/low (client layer 1), "
      "above its own folder plugins/plug (below the client)"]),
    ("tool", {"tools/kit/Kit.h": '#include "plug/Plug.h"\n'},
     ["tools/kit/Kit.h:1: includes plug/Plug.h from plugins/plug (below the client), "
      "beside its own folder tools/kit (below the client)"]),
    ("updater", {"updater/Up.cpp": '#include "updater/Up.h"\n#include <midapi/Mid.h>\n'},
     ["updater/Up.cpp:2: includes midapi/Mid.h from libs/mid (below the client), "
      "beside its own folder updater (below the client)"]),
    ("benchmark", {"libs/base/Base.h": '#pragma once\n#include "bench/Measure.h"\n'},
     ["libs/base/Base.h:2: includes bench/Measure.h from bench (above the client), "
      "above its own folder libs/base (below the client)"]),
    ("internal header outside the SDK", {"client/low/Low.cpp": '#include "Low.h"\n#include <core/private/Inner.h>\n'},
     ["client/low/Low.cpp:2: includes core/private/Inner.h, a header internal to the SDK "
      "(include/core/private/Inner.h), from outside the SDK"]),
    ("internal header by its banner alone", {"libs/mid/Mid.h": '#include "core/Helper.h"\n'},
     ["libs/mid/Mid.h:1: includes core/Helper.h, a header internal to the SDK "
      "(include/core/Helper.h), from outside the SDK"]),
    ("header of the SDK without the banner, not named public",
     {"include/core/Tool.h": "#pragma once\n", "client/low/Low.cpp": '#include "Low.h"\n#include <core/Tool.h>\n'},
     ["include/core/Tool.h: a header of the SDK that tests/layers/public_headers.txt does not name as an "
      "interface header, without the banner of an internal one",
      "client/low/Low.cpp:2: includes core/Tool.h, a header internal to the SDK (include/core/Tool.h), "
      "from outside the SDK"]),
    ("header named public with the banner",
     {"tests/layers/public_headers.txt": "include/core/Api.h\ninclude/core/Helper.h\ninclude/core/Gone.h\n"},
     ["include/core/Helper.h: named an interface header in tests/layers/public_headers.txt, "
      "but it carries the banner of an internal one",
      "tests/layers/public_headers.txt:3: names include/core/Gone.h, which is no header of the SDK's include/ "
      "folders"]),
    # The client's include roots do not name sdk/: only a path that climbs
    # out of them reaches a source header of the SDK.
    ("source header of the SDK", {"client/low/Low.cpp": '#include "Low.h"\n#include "../../sdk/core/Core.h"\n'},
     ["client/low/Low.cpp:2: includes ../../sdk/core/Core.h, a header internal to the SDK (sdk/core/Core.h), "
      "from outside the SDK"]),
    ("interface header handing on an internal one",
     {"include/core/Api.h": '#pragma once\n#include "private/Inner.h"\n'},
     ["include/core/Api.h:2: includes private/Inner.h, a header internal to the SDK "
      "(include/core/private/Inner.h), into an interface header"]),
]


class CheckLayersTest(PlantedTreeTest):
    def test_cases(self):
        layers = "tests/layers/layers.txt"
        public = "tests/layers/public_headers.txt"
        self.assertCases(SCRIPT, dict(TREE, **{layers: LAYERS}), CASES,
                         lambda root: ["--layers", os.path.join(root, layers), "--public", os.path.join(root, public)])


if __name__ == "__main__":
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
