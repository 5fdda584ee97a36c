#!/usr/bin/env python3
"""Makes a precompiled header through a cache shared by build folders and
clones, and writes the checksum that the compiler cache reads in its place
(ccache's pch_external_checksum: "<header>.pch.sum").

    pch-cache.py SOURCE_ROOT BUILD_ROOT -- COMPILER ARGUMENTS...

CMake runs it as the compiler launcher of the precompiled sets' targets. A
call that makes a set (clang's "-Xclang -emit-pch", with "-o" and "-MF") is
looked up by the compiler (its file's size and time), its arguments with the
two roots written as placeholders, and the content of the files it names
(the set's source and its header). An entry holds the set and the files the
compiler read: those of the checkout and the build folder by content, the
system's by size and time, and the digest of the set. It is used only while
every one of them is as it was and the set still has its digest (a set cut
short by a power loss, or damaged later, is never served: its entry goes);
otherwise the compiler runs and the entry is replaced. A set is made
from copies of its source and header kept in the cache's "sources" folder,
named by their content, so that it names the same files in every clone and
what is compiled against it (its dependency files, the compiler cache's
preprocessing) finds them after the clone that made it is gone; the files it
read are embedded in it too. Any other call runs as it is.

The checksum covers the call's key and the content of every file the set was
made from, so that the same set has the same checksum in every clone, and
objects compiled against it are found again by the compiler cache.

KWO_PCH_CACHE=0 turns the cache off (the checksum is still written);
KWO_PCH_CACHE_DIR names its folder (default: $XDG_CACHE_HOME/kwo-pch or
~/.cache/kwo-pch). The folder keeps at most MAX_ENTRIES sets; the ones used
longest ago go first.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys

from kwo_tool_cache import Roots, cache_dir, copy_atomically, file_hash, fingerprint, read_dep_file, tool_stamp, \
    trim, write_atomically

MAX_ENTRIES = 12
KEEP_AFTER_TRIM = 8
FORMAT = "kwo-pch 2"


def option_value(args, name):
    """The value after the last `name`, or None."""
    value = None
    for i, arg in enumerate(args[:-1]):
        if arg == name:
            value = args[i + 1]
    return value


def named_files(args):
    """Where the call names the files it reads by name: its source and what
    "-include <file>" or "-Xclang -include -Xclang <file>" adds (indexes of
    the arguments holding them)."""
    places = []
    i = 0
    while i < len(args) - 1:
        if args[i] in ("-c", "-include"):
            places.append(i + 1)
            i += 2
        elif args[i:i + 3] == ["-Xclang", "-include", "-Xclang"] and i + 3 < len(args):
            places.append(i + 3)
            i += 4
        else:
            i += 1
    return places


def relocated(args, folder):
    """The call with its named files read from copies in a folder of the
    cache named by their content: the set then names the same files in every
    clone, and they stay where it names them (for what is compiled against
    it, and for the build tool's record of what that read)."""
    places = named_files(args)
    h = hashlib.sha256()
    for i in places:
        h.update(os.path.basename(args[i]).encode() + b"\0" + file_hash(args[i]).encode() + b"\0")
    target = os.path.join(folder, "sources", h.hexdigest()[:32])
    moved = list(args)
    for i in places:
        copy = os.path.join(target, os.path.basename(args[i]))
        if fingerprint_of_copy(copy) != file_hash(args[i]):
            copy_atomically(args[i], copy)
        moved[i] = copy
    return moved


def fingerprint_of_copy(path):
    try:
        return file_hash(path)
    except OSError:
        return None


def lookup_key(compiler, args, roots):
    h = hashlib.sha256()
    h.update(("%s\0%s" % (FORMAT, tool_stamp(shutil.which(compiler) or compiler))).encode())
    for arg in args:
        h.update(roots.hide(arg).encode() + b"\0")
    for i in named_files(args):
        h.update(file_hash(args[i]).encode() + b"\0")
    return h.hexdigest()


def checksum(key, deps, roots):
    """The key and the content of every file the set was made from."""
    h = hashlib.sha256(key.encode())
    for dep in deps:
        h.update(roots.hide(dep).encode() + b"\0" + file_hash(dep).encode() + b"\0")
    return h.hexdigest() + "\n"


def served(entry_path, pch_path, out, dep_out, roots):
    """Writes the set and its dependency file from a valid entry; the
    checksum, or None when the entry is missing, out of date or damaged (a
    damaged one is dropped)."""
    try:
        with open(entry_path, encoding="utf-8") as f:
            entry = json.load(f)
        if not all(fingerprint(roots.show(dep), roots) == fp for dep, fp in entry["deps"]):
            return None
        if file_hash(pch_path) != entry["set"]:
            drop(entry_path, pch_path)
            return None
        copy_atomically(pch_path, out)
        write_atomically(dep_out, roots.show(entry["depfile"]).replace("<OUT>", out).encode("utf-8"))
        os.utime(entry_path)
        return entry["sum"]
    except (OSError, ValueError, KeyError, TypeError):
        return None


def drop(entry_path, pch_path):
    for path in (entry_path, pch_path):
        try:
            os.unlink(path)
        except OSError:
            pass


def store(entry_path, pch_path, out, dep_text, deps, total, roots):
    recorded = []
    for dep in deps:
        # A set made from the checkout's or the build folder's own files
        # names them: it holds for this clone only.
        if roots.inside(dep):
            return
        fp = fingerprint(dep, roots)
        if fp is None:
            return
        recorded.append([roots.hide(dep), fp])
    entry = {"deps": recorded, "depfile": roots.hide(dep_text.replace(out, "<OUT>", 1)), "sum": total,
             "set": file_hash(out)}
    copy_atomically(out, pch_path)
    write_atomically(entry_path, json.dumps(entry).encode("utf-8"))


def make_set(source_root, build_root, command):
    compiler, args = command[0], command[1:]
    out = option_value(args, "-o")
    dep_out = option_value(args, "-MF")
    if "-emit-pch" not in args or not out or not dep_out or any(a.startswith("@") for a in args):
        return None
    roots = Roots(source_root, build_root)
    key = lookup_key(compiler, args, roots)
    use_cache = os.environ.get("KWO_PCH_CACHE", "1") != "0"
    folder = cache_dir("KWO_PCH_CACHE_DIR", "kwo-pch")
    entry_path = os.path.join(folder, key[:2], key + ".json")
    pch_path = os.path.join(folder, key[:2], key + ".pch")

    if use_cache:
        command = [compiler] + relocated(args, folder)
    total = served(entry_path, pch_path, out, dep_out, roots) if use_cache else None
    if total is None:
        status = subprocess.call(command)
        if status != 0:
            return status
        try:
            dep_text, deps = read_dep_file(dep_out)
            total = checksum(key, deps, roots)
        except (OSError, ValueError):
            # Without the list of what it read, the set stands for itself.
            return write_sum(out, hashlib.sha256((key + file_hash(out)).encode()).hexdigest() + "\n")
        if use_cache:
            try:
                store(entry_path, pch_path, out, dep_text, deps, total, roots)
                trim(folder, MAX_ENTRIES, KEEP_AFTER_TRIM)
            except (OSError, ValueError):
                pass
    return write_sum(out, total)


def write_sum(out, total):
    write_atomically(out + ".sum", total.encode("utf-8"))
    return 0


def main(argv):
    if len(argv) < 5 or argv[3] != "--":
        print("usage: pch-cache.py SOURCE_ROOT BUILD_ROOT -- COMPILER ARGUMENTS...", file=sys.stderr)
        return 2
    source_root, build_root, command = argv[1], argv[2], argv[4:]
    try:
        status = make_set(source_root, build_root, command)
        if status is not None:
            return status
    except (OSError, ValueError) as error:
        # The set is made as it is; without its checksum the compiler cache
        # reads the set itself.
        print("pch-cache.py: %s" % error, file=sys.stderr)
    return subprocess.call(command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
