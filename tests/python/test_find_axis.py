"""find_axis and projconv-batch --find-axis on a pair mirrored about a known axis; skipped
until the engine's axis finder replaces its placeholder, which measures no pair."""
import math
import os
import re
import subprocess

import numpy as np

import projconv
from conftest import raw_folder

SIZE, COLUMN, SLOPE = 256, 130.9, math.tan(math.radians(1.0))  # the axis on the middle row
LAYOUT = dict(in_size=(SIZE, SIZE), crop=(28, 0, 228, SIZE))
OPTIONS = ["--in-size", "256x256", "--out-size", "200x256", "--crop", "28,0,228,256"]
# The window, 200 wide, moved by 3 to have the axis in its middle.
LINE = r"--angle (-?\d+\.\d{3}) --centre 131,128 --crop 31,0,231,256\n"


def projection(mirrored):
    """int16 blobs near the axis; `mirrored`, reflected about it as half a turn shows them."""
    v = np.random.default_rng(3).random((24, 2)) * (160, 196) - (80, SIZE // 2 - 30)
    d = np.array([SLOPE, 1.0]) / math.hypot(SLOPE, 1.0)
    if mirrored:
        v = 2 * (v @ d)[:, None] * d - v
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    blobs = sum(np.exp(-((x - COLUMN - bx) ** 2 + (y - SIZE // 2 - by) ** 2) / (2 * s * s))
                for (bx, by), s in zip(v, 5.0 + np.arange(24) % 4))
    return np.minimum(1000 + 5000 * blobs, 32000).astype("<i2")


def test_both_front_ends_measure_the_axis_of_a_mirrored_pair(tmp_path):
    first, opposite = projection(False), projection(True)
    axis = projconv.find_axis(first, opposite, **LAYOUT)
    assert abs(axis["angle"] + 1.0) < 0.03 and axis["tilt"] == -axis["angle"]
    assert abs(axis["centre"][0] - COLUMN) < 0.25 and axis["centre"][1] == SIZE // 2
    assert axis["crop"] == (31, 0, 231, SIZE) and axis["column_middle"] == axis["centre"][0]
    lean = (axis["column_bottom"] - axis["column_top"]) / (SIZE - 1)
    assert math.isclose(lean, math.tan(math.radians(axis["tilt"])), rel_tol=1e-9)
    assert 0 <= axis["residual"] < 0.5

    # projconv-batch prints it rounded, in one line the next run takes as it stands; a
    # uniform flat field changes nothing of the mirror.
    folder = raw_folder(tmp_path / "in", [first.tobytes(), opposite.tobytes()])
    (folder / "flat.raw").write_bytes(np.full((SIZE, SIZE), 4000, "<i2").tobytes())
    (tmp_path / "out").mkdir()
    for flat in [], ["--flat", "flat.raw"]:
        run = subprocess.run([os.environ["PROJCONV_BATCH"], "--defaults", "--in-folder",
                              folder, "--out-folder", tmp_path / "out"] + OPTIONS + flat +
                             ["--find-axis", "0,1"], capture_output=True, text=True)
        assert run.returncode == 0 and "residual" in run.stderr, run.stderr
        line = re.fullmatch(LINE, run.stdout)
        assert line and abs(float(line.group(1)) + 1.0) < 0.0305, run.stdout
        assert flat or line.group(1) == "%.3f" % axis["angle"]
        pasted = subprocess.run([os.environ["PROJCONV_BATCH"], "--defaults", "--in-folder",
                                 folder, "--out-folder", tmp_path / "out", "--count", "1"] +
                                OPTIONS + flat + run.stdout.split())
        assert pasted.returncode == 0
    # A line that could not be written is no axis found.
    with open("/dev/full", "w") as full:
        run = subprocess.run([os.environ["PROJCONV_BATCH"], "--defaults", "--in-folder", folder,
                              "--out-folder", tmp_path / "out", "--find-axis", "0,1"] + OPTIONS,
                             stdout=full, stderr=subprocess.PIPE, text=True)
    assert run.returncode == 1 and "could not be written" in run.stderr
