#!/usr/bin/env python3
"""Checks that no source of client/, libs/, sdk/, external/, plugins/,
tools/, updater/ or bench/ includes a header from a folder above its own, or
from a folder on its own layer, in the order of layers.txt; and that no file
outside the SDK includes one of the SDK's internal headers. (The links of
their targets keep the same order, which the configure step holds:
cmake/KWOLayerCheck.cmake.)

    check_layers.py [--root DIR] [--layers FILE] [--public FILE] [--graph]

An include is resolved to a file of the repository as the build finds it:
beside the including file (quoted includes), below one of the folders the
build names headers from (client/, libs/, sdk/, external/, plugins/, tools/,
include/) or the repository root, else by its name over the headers of the
trees and of include/. Includes that name no file of the repository (Qt, the
standard library, the system, generated ui_ and moc_ files) are left alone.
A header of include/ is internal when its opening comment says "This file is
not part of the <library> API", and a header of the SDK's folders of
include/ is internal unless the list of its interface headers
(public_headers.txt, --public) names it: only the SDK (sdk/), the
measurements of its parts (bench/) and other internal headers may include
one. A header of the SDK is either named by the list or carries the banner,
never both nor neither. The headers of the SDK's own folders (sdk/) are
internal too: no include root of the client and the libraries names sdk/,
so only a path that climbs out of them reaches one
("../../sdk/rycommon/HttpClient.h"), and the compilers take such a path.
A fault names a layer as ARCHITECTURE.md does: a client folder's by its
number from the client's bottom ("client layer 3"), the others as below or
above the client.
Exit status 0 when every include and link keeps the order, 1 with one line
per fault. --graph prints which folder includes which instead, to place a new
folder.
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import check_main  # noqa: E402

# The tree of the client program, whose layers the map numbers.
CLIENT = "client"
TREES = ("client", "libs", "sdk", "external", "plugins", "tools", "updater", "bench")
# The folders the build names headers from (the updater's and the
# benchmarks' own are named from the top of the tree, or beside the file).
INCLUDE_ROOTS = ("client", "libs", "sdk", "external", "plugins", "tools")
HEADER_ROOT = "include"
# The banner at the top of an internal header, and the trees that may
# include one.
INTERNAL_BANNER = re.compile(r"This file is not part of the \w+ API\.")
INTERNAL_USERS = ("sdk", "bench")
# The tree of the SDK, whose headers of include/ are internal unless the list
# of interface headers names them.
SDK = "sdk"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
HEADER_SUFFIXES = (".h", ".hpp")

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
# Comments, and the string and character literals that may hold what looks
# like one.
COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


class Folder:
    """A folder of the order: a line's place, or the top of a tree for the
    files that lie directly in the tree's root."""

    def __init__(self, name, layer, top=False, place=None):
        self.name = name
        self.layer = layer
        self.top = top
        # Where the layer lies, as ARCHITECTURE.md numbers it.
        self.place = place or "layer %d" % layer

    def rank(self):
        return (self.layer, 1 if self.top else 0)

    def describe(self):
        if self.top:
            above = "above " + self.place if self.place.startswith(("client layer", "layer")) else self.place
            return "%s (top of %s, %s)" % (self.name, self.name, above)
        return "%s (%s)" % (self.name, self.place)


class LayerOrder:
    """The order read from the layers file: one line per layer, bottom-up, of
    folders written as `folder`, or `folder=include/lib[,include/lib...]` for
    a folder that builds the library of exported headers of another name."""

    def __init__(self, path):
        self.folders = {}
        self.owned = {}  # an exported header folder -> the folder that builds it
        self.errors = []
        layer = 0
        with open(path, encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                words = text.split("#", 1)[0].split()
                if not words:
                    continue
                layer += 1
                for word in words:
                    name, _, owned = word.partition("=")
                    name = name.strip("/")
                    if name in self.folders:
                        self.errors.append("%s:%d: %s is listed twice" % (path, number, name))
                    self.folders[name] = Folder(name, layer)
                    for header_dir in filter(None, owned.split(",")):
                        self.owned[header_dir.strip("/")] = name
        # ARCHITECTURE.md numbers the client's lines from its bottom, 1 up,
        # and gives the others none: a place is told as the page tells it.
        client = sorted({f.layer for f in self.folders.values() if f.name.split("/", 1)[0] == CLIENT})
        for folder in self.folders.values():
            folder.place = self.place(folder.layer, client)
        self.top_layer = {}
        for folder in self.folders.values():
            tree = folder.name.split("/", 1)[0]
            self.top_layer[tree] = max(self.top_layer.get(tree, 0), folder.layer)
        self.client = client

    @staticmethod
    def place(layer, client):
        """A layer as the page names it: the client's by its number, the
        others below or above the client."""
        if not client:
            return "layer %d" % layer
        if layer < client[0]:
            return "below the client"
        if layer > client[-1]:
            return "above the client"
        return "client layer %d" % (layer - client[0] + 1)

    def owner_of(self, header_dir):
        """The folder that builds the library of include/<name>: the one that
        claims it, else the only listed folder called <name>."""
        if header_dir in self.owned:
            return self.owned[header_dir]
        name = header_dir.split("/", 1)[1]
        named = [folder for folder in self.folders if folder.rsplit("/", 1)[-1] == name]
        return named[0] if len(named) == 1 else None

    def folder_of(self, path):
        """The folder a repository path belongs to; None outside the layered
        trees; a name without a Folder when it lies in a folder the order
        does not list."""
        parts = path.split("/")
        for end in range(len(parts) - 1, 0, -1):
            prefix = "/".join(parts[:end])
            if prefix in self.folders:
                return self.folders[prefix]
            owner = self.owner_of(prefix) if end == 2 and parts[0] == HEADER_ROOT else None
            if owner:
                return self.folders[owner]
        tree = parts[0]
        if len(parts) == 2 and tree in TREES:
            layer = self.top_layer.get(tree, 0)
            return Folder(tree, layer, top=True, place=self.place(layer, self.client))
        if tree not in TREES and tree != HEADER_ROOT:
            return None
        # The unlisted folder: the first one down the path that holds no
        # listed folder, or the one the file lies in.
        for end in range(2, len(parts)):
            prefix = "/".join(parts[:end])
            if not any(listed.startswith(prefix + "/") for listed in self.folders):
                return prefix
        return "/".join(parts[:-1])


def source_files(root):
    return check_main.source_files(root, TREES, SOURCE_SUFFIXES)


def headers_by_name(root):
    """Every header of the trees and of include/, by its file name."""
    found = {}
    for tree in TREES + (HEADER_ROOT,):
        for folder, _, files in os.walk(os.path.join(root, tree)):
            for name in files:
                if name.endswith(HEADER_SUFFIXES):
                    path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                    found.setdefault(name, []).append(path)
    return found


def header_files(root):
    return check_main.source_files(root, (HEADER_ROOT,), HEADER_SUFFIXES)


class PublicHeaders:
    """The list of the SDK's interface headers: one repository path a line."""

    def __init__(self, path):
        self.path = path
        self.lines = {}  # header -> line
        with open(path, encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                words = text.split("#", 1)[0].split()
                if words:
                    self.lines.setdefault(words[0], number)


def internal_headers(root, order, public):
    """The headers that are internal: those of include/ that carry the banner
    of an internal header in their opening lines, those of the SDK's there
    that the list of interface headers does not name, and those of the SDK's
    own folders; with the faults of the SDK's headers of include/ that the
    list and the banner tell apart wrongly."""
    found = set(check_main.source_files(root, (SDK,), HEADER_SUFFIXES))
    faults = []
    shown = os.path.relpath(public.path, root).replace(os.sep, "/")
    if shown.startswith("../"):
        shown = public.path
    sdk = set()
    for path in header_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            banner = INTERNAL_BANNER.search(f.read(2000)) is not None
        owner = order.folder_of(path)
        of_sdk = isinstance(owner, Folder) and owner.name.split("/", 1)[0] == SDK
        if of_sdk:
            sdk.add(path)
        if banner:
            found.add(path)
        if not of_sdk:
            continue
        if path in public.lines and banner:
            faults.append("%s: named an interface header in %s, but it carries the banner of an internal one" % (
                path, shown))
        elif path not in public.lines:
            found.add(path)
            if not banner:
                faults.append("%s: a header of the SDK that %s does not name as an interface header, "
                              "without the banner of an internal one" % (path, shown))
    for path, number in sorted(public.lines.items(), key=lambda item: item[1]):
        if path not in sdk:
            faults.append("%s:%d: names %s, which is no header of the SDK's include/ folders" % (shown, number, path))
    return found, faults


def includes(root, path):
    """(line, delimiter, name) of each include of a file, comments left out."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    blank = COMMENT_OR_LITERAL.sub(
        lambda m: "\n" * m.group(0).count("\n") if m.group(0)[0] == "/" else m.group(0), text)
    for match in INCLUDE.finditer(blank):
        yield blank.count("\n", 0, match.start()) + 1, match.group(1), match.group(2).strip()


def resolve(root, includer, delimiter, name, by_name):
    """The repository files an include may name: one when its path finds it,
    the candidates of its name otherwise (none for a file of elsewhere)."""
    name = name.replace("\\", "/")
    if os.path.isabs(name):
        return []
    bases = [os.path.dirname(includer)] if delimiter == '"' else []
    bases += list(INCLUDE_ROOTS) + [HEADER_ROOT, ""]
    for base in bases:
        path = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
        if not path.startswith("../") and os.path.isfile(os.path.join(root, path)):
            return [path]
    suffix = "/" + name.lstrip("./")
    return [path for path in by_name.get(os.path.basename(name), []) if ("/" + path).endswith(suffix)]


def tree_of(folder):
    return (folder.name if isinstance(folder, Folder) else folder).split("/", 1)[0]


def name_of(folder):
    return folder.name if isinstance(folder, Folder) else folder


def choose(own, candidates, order):
    """The candidates a bare name may mean: the one in the includer's own
    folder, else those of its own tree, else all."""
    folders = [(path, order.folder_of(path)) for path in candidates]
    folders = [(path, folder) for path, folder in folders if folder is not None]
    for keep in (lambda f: name_of(f) == own.name, lambda f: tree_of(f) == tree_of(own)):
        chosen = [(path, folder) for path, folder in folders if keep(folder)]
        if chosen:
            return chosen
    return folders


def internal_fault(path, line, name, targets, internal):
    """The fault of an include that reaches an internal header from a file
    that may not use one, else None."""
    hidden = sorted(target for target in targets if target in internal)
    if not hidden or path.split("/", 1)[0] in INTERNAL_USERS or path in internal:
        return None
    where = "into an interface header" if path.startswith(HEADER_ROOT + "/") else "from outside the SDK"
    return "%s:%d: includes %s, a header internal to the SDK (%s), %s" % (path, line, name, hidden[0], where)


def check(root, order, public, graph=None):
    faults = list(order.errors)
    unlisted = {}
    by_name = headers_by_name(root)
    internal, header_faults = internal_headers(root, order, public)
    faults += header_faults
    # The headers of include/ hand an internal header on to whoever
    # includes them.
    for path in header_files(root):
        for line, delimiter, name in includes(root, path):
            fault = internal_fault(path, line, name, resolve(root, path, delimiter, name, by_name), internal)
            if fault:
                faults.append(fault)
    sources = [(path, order.folder_of(path)) for path in source_files(root)]
    for path, own in sources:
        if not isinstance(own, Folder):
            unlisted.setdefault(own, path)
    for path, own in sources:
        if not isinstance(own, Folder):
            continue
        for line, delimiter, name in includes(root, path):
            targets = choose(own, resolve(root, path, delimiter, name, by_name), order)
            if not targets:
                continue
            fault = internal_fault(path, line, name, [target for target, _ in targets], internal)
            if fault and graph is None:
                faults.append(fault)
            if graph is not None:
                target = targets[0][1]
                if name_of(target) != own.name:
                    edge = graph.setdefault((own.name, name_of(target)), [0, "%s:%d" % (path, line)])
                    edge[0] += 1
                continue
            for _, target in targets:
                if not isinstance(target, Folder):
                    unlisted.setdefault(target, "%s:%d" % (path, line))
            placed = [t for _, t in targets if isinstance(t, Folder)]
            if not placed or any(t.name == own.name or t.rank() < own.rank() for t in placed):
                continue
            lowest = min(placed, key=Folder.rank)
            where = "above" if lowest.rank() > own.rank() else "beside"
            faults.append("%s:%d: includes %s from %s, %s its own folder %s" % (
                path, line, name, lowest.describe(), where, own.describe()))
    for folder, example in sorted(unlisted.items()):
        faults.append("%s: folder not in the layer order (%s)" % (folder, example))
    return faults


def main():
    parser = check_main.arguments(__doc__)
    parser.add_argument("--layers", default=os.path.join(check_main.HERE, "layers.txt"), help="the order of the layers")
    parser.add_argument("--public", default=os.path.join(check_main.HERE, "public_headers.txt"),
                        help="the list of the SDK's interface headers")
    parser.add_argument("--graph", action="store_true",
                        help="print which folder includes which, with a count and an example")
    args = parser.parse_args()
    order = LayerOrder(args.layers)
    public = PublicHeaders(args.public)
    if args.graph:
        graph = {}
        faults = check(args.root, order, public, graph)
        for (own, target), (count, example) in sorted(graph.items()):
            print("%s -> %s  %d, e.g. %s" % (own, target, count, example))
        for fault in faults:
            print(fault)
        return 0
    faults = check(args.root, order, public)
    return check_main.report(faults)


if __name__ == "__main__":
    sys.exit(main())
