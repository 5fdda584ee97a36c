"""What the build's tool caches (scripts/moc-cache.py, scripts/pch-cache.py)
share: the folder of a cache, the checkout's and the build folder's paths
written as placeholders, the fingerprints of the files a tool read, atomic
writes and trimming."""
import hashlib
import os
import shutil
import tempfile


def cache_dir(variable, name):
    """The folder named by the environment variable, else
    $XDG_CACHE_HOME/<name> or ~/.cache/<name>."""
    named = os.environ.get(variable)
    if named:
        return named
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, name)


class Roots:
    """Writes the checkout's and the build folder's paths as placeholders and
    back, the longer one first (the build folder may lie in the checkout)."""

    def __init__(self, source, build):
        self.pairs = sorted([(os.path.abspath(source), "<S>"), (os.path.abspath(build), "<B>")],
                            key=lambda p: -len(p[0]))
        self.real = [os.path.realpath(root) for root, _ in self.pairs]
        self._real_folders = {}

    def hide(self, text):
        for path, mark in self.pairs:
            text = text.replace(path, mark)
        return text

    def show(self, text):
        for path, mark in self.pairs:
            text = text.replace(mark, path)
        return text

    def inside(self, path):
        real = self._real_path(path)
        return any(real == root or real.startswith(root + os.sep) for root in self.real)

    def _real_path(self, path):
        """os.path.realpath with each folder resolved once: the hundreds of
        files a tool read lie in a few dozen folders."""
        folder, name = os.path.split(os.path.abspath(path))
        real_folder = self._real_folders.get(folder)
        if real_folder is None:
            real_folder = self._real_folders[folder] = os.path.realpath(folder)
        real = os.path.join(real_folder, name)
        return os.path.realpath(real) if os.path.islink(real) else real


def file_hash(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def fingerprint(path, roots):
    """The content's hash for the project's files, size and time for the
    system's; None for a file that is gone."""
    try:
        if roots.inside(path):
            return "c:" + file_hash(path)
        st = os.stat(path)
        return "s:%d:%d" % (st.st_size, st.st_mtime_ns)
    except OSError:
        return None


def tool_stamp(path):
    """A tool's identity for a key: its real path, size and time."""
    st = os.stat(path)
    return "%s\0%d\0%d\0" % (os.path.realpath(path), st.st_size, st.st_mtime_ns)


def stamp(path):
    try:
        st = os.stat(path)
        return (st.st_ino, st.st_size, st.st_mtime_ns)
    except OSError:
        return None


def read_dep_file(path):
    """The text of a make-style dependency file and the files it names after
    its target."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "\\ " in text:
        raise ValueError("escaped spaces in " + path)
    _, _, deps = text.replace("\\\n", " ").partition(": ")
    return text, deps.split()


def _replace_atomically(path, fill):
    """Writes a file through fill(file) into a temporary file beside it and
    puts it in place at once."""
    folder = os.path.dirname(path) or "."
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".kwo-cache-")
    try:
        with os.fdopen(fd, "wb") as f:
            fill(f)
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def write_atomically(path, data):
    _replace_atomically(path, lambda f: f.write(data))


def copy_atomically(source, path):
    def fill(f):
        with open(source, "rb") as s:
            shutil.copyfileobj(s, f, 1 << 20)
    _replace_atomically(path, fill)


def trim(folder, max_entries, keep):
    """Above max_entries entries (a "<key>.json" with any "<key>.*" beside
    it, one level down), keeps the keep used last."""
    entries = []
    for sub in os.scandir(folder):
        if sub.is_dir():
            for e in os.scandir(sub.path):
                if e.name.endswith(".json"):
                    entries.append((e.stat().st_mtime, e.path))
    if len(entries) <= max_entries:
        return
    entries.sort()
    for _, path in entries[: len(entries) - keep]:
        stem = path[: -len(".json")]
        folder_of = os.path.dirname(path)
        for e in os.scandir(folder_of):
            if e.path == path or e.path.startswith(stem + "."):
                try:
                    os.unlink(e.path)
                except OSError:
                    pass
