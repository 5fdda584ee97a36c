#!/usr/bin/env python3
"""Writes the checksum that the compiler cache reads for a precompiled
header in its place (ccache's pch_external_checksum: "<header>.pch.sum").

    precompiled-sum.py CLANG PCH SOURCE_ROOT BUILD_ROOT

A precompiled header names the folders it was made in, so the same header
made in another clone is another file, and every object compiled against it
would miss the cache. The checksum covers what the header holds without
those folders: clang's account of it (language, target and preprocessor
options, the macros defined on the command line) with the two folders
written as placeholders, and the content of every file it was made from.
"""
import hashlib
import os
import subprocess
import sys


def main():
    clang, pch, source_root, build_root = sys.argv[1:5]
    info = subprocess.run([clang, "-module-file-info", pch], check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode("utf-8", "replace")
    digest = hashlib.sha256()
    # The longer folder first: the build folder may lie in the checkout.
    roots = sorted([(os.path.abspath(source_root), "<S>"), (os.path.abspath(build_root), "<B>")],
                   key=lambda pair: -len(pair[0]))
    for line in info.splitlines()[1:]:  # the first line names the file itself
        text = line
        for root, mark in roots:
            text = text.replace(root, mark)
        digest.update(text.encode("utf-8") + b"\n")
        stripped = line.strip()
        if stripped.startswith("Input file: "):
            path = stripped[len("Input file: "):].rsplit(" [", 1)[0]
            with open(path, "rb") as f:
                digest.update(hashlib.sha256(f.read()).digest())
    with open(pch + ".sum", "w") as f:
        f.write(digest.hexdigest() + "\n")


if __name__ == "__main__":
    main()
