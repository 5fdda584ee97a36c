"""The test case of the checks of this folder: each run plants small trees of
files in a temporary folder of its own, removed after the test."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest


class PlantedTreeTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kwo-tree-")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def plant(self, root, files):
        """Writes each path's text below root; a path given None is left out."""
        for path, text in files.items():
            if text is None:
                continue
            path = os.path.join(root, path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def assertReport(self, script, root, report, *arguments):
        """Runs the check script on the tree below root: it prints the
        report's lines and nothing else, and fails exactly when there are
        some."""
        run = subprocess.run([sys.executable, script, "--root", root, *arguments], capture_output=True, text=True)
        self.assertEqual(run.stderr, "")
        self.assertEqual(run.stdout.splitlines(), report)
        self.assertEqual(run.returncode, 1 if report else 0)

    def assertCases(self, script, tree, cases, arguments=lambda root: []):
        """Each case (name, files, report) plants the tree with its files
        changed (a file given None left out) in a folder of its own, and runs
        the check there with the arguments made for that folder: it reports
        exactly the case's lines."""
        for name, files, report in cases:
            with self.subTest(name):
                root = os.path.join(self.tmp, name.replace(" ", "-"))
                self.plant(root, dict(tree, **files))
                self.assertReport(script, root, report, *arguments(root))
