"""The rotation angles each output type carries, read back as a reconstruction
would: /exchange/theta, each TIFF page's description, the sidecar's "angles";
and the batch that an angles file runs out in."""
import json
import os
import pathlib
import tempfile
import unittest

import h5py
import numpy as np
import tifffile

from containers_test import CASES, run

_, OPTIONS, MAKE = CASES[0]
INPUTS = 5  # with --start 1, four are converted: p001 .. p004


def tiff_pages(path):
    with tifffile.TiffFile(path) as f:
        return [float(page.description) for page in f.pages]


def theta(path):
    with h5py.File(path) as f:
        assert f["/exchange/theta"].attrs["units"] == "degrees"
        return list(f["/exchange/theta"][:])


# (type, its --out-file, how its angles are read back from the folder)
OUTPUTS = [
    ("raw", None, None),  # the sidecar's alone
    ("tiff", None, lambda d: [a for k in range(4) if (d / f"o{k:03d}").exists()
                              for a in tiff_pages(d / f"o{k:03d}")]),
    ("tiff-stack", "stack.tif", lambda d: tiff_pages(d / "stack.tif")),
    ("hdf5", "images.h5", lambda d: theta(d / "images.h5")),
]

# (what, the angle options, the angles expected, exit status); a step of 0.1
# gives angles such as -9.7 + 2e-15 that only the shortest exact text keeps.
ANGLE_FILE = "angles.txt"
CASES_ = [
    ("evenly spaced from --start", ["--angles", "-10:0.1"], [-10 + k * 0.1 for k in range(4)], 0),
    ("a file with one per input", ["--angles-file", ANGLE_FILE], [0.5, 1e-7, -179.25, 3], 0),
    ("a file that runs out", ["--angles-file", ANGLE_FILE], [0.5, 1e-7, -179.25], 2),
]


class Angles(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.folder = pathlib.Path(self.scratch.name)
        (self.folder / "in").mkdir()
        for k in range(INPUTS):
            (self.folder / "in" / f"p{k:03d}.raw").write_bytes(MAKE(k, np.random.default_rng(k)))

    def tearDown(self):
        self.scratch.cleanup()

    def named(self, options):
        return [str(self.folder / o) if o == ANGLE_FILE else o for o in options]

    def convert(self, out, *more):
        out.mkdir()
        return run(self.folder, OPTIONS, "--start", "1", "--out-folder", str(out), *more)

    def test_every_output_reads_back_its_angles(self):
        for (what, options, angles, status), (kind, one_file, read) in (
                (c, o) for c in CASES_ for o in OUTPUTS):
            with self.subTest(what, kind=kind):
                text = "".join(f"{a!r}\n" for a in angles) + ("\n \n" if status == 0 else "")
                (self.folder / ANGLE_FILE).write_text(text)
                out = self.folder / f"{kind}-{len(angles)}{status}{options[0]}"
                file = ["--out-file", str(out / one_file)] if one_file else []
                result = self.convert(out, "--out-type", kind, *file, "--sidecar",
                                      str(out / "s"), *self.named(options))
                self.assertEqual(result.returncode, status, result.stderr)
                sidecar = json.loads((out / "s.json").read_text())
                self.assertEqual(sidecar["angles"], angles)
                self.assertEqual(sidecar["files_written"], len(angles))
                if read is not None:
                    self.assertEqual(read(out), angles)
                if status != 0:
                    self.assertIn("p004.raw has no rotation angle: --angles-file", result.stderr)
                    self.assertEqual(sidecar["ended_at"], str(self.folder / "in" / "p004.raw"))

    def test_a_line_that_is_no_angle_refuses_the_batch(self):
        for text in ("1\n\n2\n", "1,5\n", "nan\n", "0x\n"):
            with self.subTest(text=text):
                (self.folder / ANGLE_FILE).write_text(text)
                out = self.folder / f"bad{len(os.listdir(self.folder))}"
                result = self.convert(out, *self.named(["--angles-file", ANGLE_FILE]))
                self.assertEqual(result.returncode, 64, result.stderr)
                self.assertIn("--angles-file: line", result.stderr)
                self.assertEqual(list(out.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
