"""What the checks of this folder share: their command line (--root, the
repository's root, two folders above the scripts unless given) and their
report (one line per fault; exit status 1 when there is one)."""
import argparse
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def arguments(doc):
    """A parser whose description is the first paragraph of the check's
    docstring, with --root."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)),
                        help="the repository's root (default: two folders above this script)")
    return parser


def source_files(root, trees, suffixes):
    """The repository paths of the files below the trees whose names end
    with one of the suffixes, folder by folder in name order."""
    for tree in trees:
        for folder, dirs, files in os.walk(os.path.join(root, tree)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(suffixes):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def report(faults):
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def run(doc, check):
    """The command line of a check that needs only the root: its report."""
    return report(check(arguments(doc).parse_args().root))
