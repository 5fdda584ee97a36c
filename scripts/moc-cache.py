#!/usr/bin/env python3
"""Runs Qt's moc for CMake's AUTOMOC through a cache shared by build folders
and clones, as the compiler cache does for the compilers.

    moc-cache.py MOC SOURCE_ROOT BUILD_ROOT -- MOC_ARGUMENTS...

A call that writes a dependency file (AUTOMOC's: "... --output-dep-file -o
OUT INPUT") is looked up by moc itself (its file's size and time), its
arguments with the two roots left out, the input's place relative to the
output and the input's content. An entry holds what moc wrote and the files
moc read: those of the checkout and the build folder by content, the system's
by size and time. It is used only while every one of them is as it was;
otherwise moc runs and the entry is replaced. Any other call, and any trouble
with the cache, runs moc as it is.

KWO_MOC_CACHE=0 turns the cache off; KWO_MOC_CACHE_DIR names its folder
(default: $XDG_CACHE_HOME/kwo-moc or ~/.cache/kwo-moc). The folder keeps at
most MAX_ENTRIES entries; the ones used longest ago go first.
"""
import hashlib
import json
import os
import sys

from kwo_tool_cache import Roots, cache_dir, file_hash, fingerprint, read_dep_file, stamp, tool_stamp, trim, \
    write_atomically

MAX_ENTRIES = 6000
KEEP_AFTER_TRIM = 4000
FORMAT = "kwo-moc 1"


def run_moc(moc, args):
    # Imported here: a cache hit runs nothing, and the module costs a
    # noticeable part of a hit's time.
    import subprocess
    return subprocess.call([moc] + args)


def lookup_key(moc, args, out, source, roots):
    h = hashlib.sha256()
    h.update(("%s\0%s" % (FORMAT, tool_stamp(moc))).encode())
    skip_next = False
    for arg in args:
        if skip_next:
            skip_next = False
            continue
        if arg == "-o":
            skip_next = True
            continue
        if arg == source:
            continue
        h.update(roots.hide(arg).encode() + b"\0")
    h.update(os.path.relpath(source, os.path.dirname(out)).encode() + b"\0")
    h.update(roots.hide(source).encode() + b"\0")
    h.update(file_hash(source).encode())
    return h.hexdigest()


def cached_run(moc, source_root, build_root, args):
    if "--output-dep-file" not in args or "-o" not in args or any(a.startswith("@") for a in args):
        return None
    out = args[args.index("-o") + 1]
    source = args[-1]
    if source.startswith("-") or source == out or not os.path.isfile(source):
        return None
    if any(a.startswith("--dep-file-path") or a.startswith("--dep-file-rule-name") for a in args):
        return None
    roots = Roots(source_root, build_root)
    folder = cache_dir("KWO_MOC_CACHE_DIR", "kwo-moc")
    key = lookup_key(moc, args, out, source, roots)
    entry_path = os.path.join(folder, key[:2], key + ".json")

    try:
        with open(entry_path, encoding="utf-8") as f:
            entry = json.load(f)
        if all(fingerprint(roots.show(dep), roots) == fp for dep, fp in entry["deps"]):
            write_atomically(out, entry["output"].encode("utf-8"))
            dep_text = roots.show(entry["depfile"]).replace("<OUT>", out)
            write_atomically(out + ".d", dep_text.encode("utf-8"))
            os.utime(entry_path)
            return 0
    except (OSError, ValueError, KeyError, TypeError):
        pass

    before = stamp(out)
    status = run_moc(moc, args)
    # moc writes nothing for a header without classes: what is there then is
    # not its answer.
    if status != 0 or stamp(out) in (None, before):
        return status
    try:
        with open(out, encoding="utf-8") as f:
            output = f.read()
        dep_text, deps = read_dep_file(out + ".d")
        # An output that names the roots themselves holds for this folder only.
        if any(root in output for root, _ in roots.pairs):
            return status
        recorded = []
        for dep in deps:
            fp = fingerprint(dep, roots)
            if fp is None:
                return status
            recorded.append([roots.hide(dep), fp])
        entry = {
            "deps": recorded,
            "output": output,
            "depfile": roots.hide(dep_text.replace(out, "<OUT>", 1)),
        }
        write_atomically(entry_path, json.dumps(entry).encode("utf-8"))
        if int.from_bytes(os.urandom(1), "little") == 0:
            trim(folder, MAX_ENTRIES, KEEP_AFTER_TRIM)
    except (OSError, ValueError, UnicodeError):
        pass
    return status


def main(argv):
    if len(argv) < 5 or argv[4] != "--":
        print("usage: moc-cache.py MOC SOURCE_ROOT BUILD_ROOT -- MOC_ARGUMENTS...", file=sys.stderr)
        return 2
    moc, source_root, build_root, args = argv[1], argv[2], argv[3], argv[5:]
    if os.environ.get("KWO_MOC_CACHE", "1") != "0":
        try:
            status = cached_run(moc, source_root, build_root, args)
            if status is not None:
                return status
        except (OSError, ValueError):
            pass
    return run_moc(moc, args)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
