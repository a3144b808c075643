"""find_axis on a pair of projections mirrored about a known axis: what it measures, and
that projconv-batch --find-axis prints the same. The measurements wait for the engine's
axis finder; until it is built every pair is refused, and those tests are skipped."""
import math
import os
import subprocess

import numpy as np
import pytest

import projconv
from conftest import raw_folder

SIZE, COLUMN, TILT = 256, 130.9, 1.0  # the axis crosses the middle row at COLUMN
SLOPE = math.tan(math.radians(TILT))  # columns per row down


def built():
    try:
        projconv.find_axis(bytes(128), bytes(128), in_size=(8, 8))
    except ValueError as refused:
        return "not built yet" not in str(refused)
    return True


needs_finder = pytest.mark.skipif(not built(), reason="the axis finder is not built yet")


def projections():
    """Smooth blobs over a level, and the same reflected about the tilted axis (int16)."""
    rng = np.random.default_rng(3)
    blobs = np.column_stack([COLUMN - 80 + 160 * rng.random(24), 30 + 196 * rng.random(24)])
    d = np.array([SLOPE, 1.0]) / math.hypot(SLOPE, 1.0)
    v = blobs - (COLUMN, SIZE // 2)
    mirrored = (COLUMN, SIZE // 2) + 2 * (v @ d)[:, None] * d - v
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    sigma = 5.0 + np.arange(24) % 4

    def image(centres):
        sum_ = sum(np.exp(-((x - bx) ** 2 + (y - by) ** 2) / (2 * s * s))
                   for (bx, by), s in zip(centres, sigma))
        return np.minimum(1000 + 5000 * sum_, 32000).astype("<i2")
    return image(blobs), image(mirrored)


def test_a_pair_without_features_is_refused():
    flat = np.full((SIZE, SIZE), 1000, "<i2")
    with pytest.raises(ValueError) as raised:
        projconv.find_axis(flat, flat, in_size=(SIZE, SIZE))
    assert 0 < len(str(raised.value)) < 500


@needs_finder
def test_measures_the_axis_of_a_mirrored_pair():
    first, opposite = projections()
    axis = projconv.find_axis(first, opposite, in_size=(SIZE, SIZE), crop=(28, 0, 228, SIZE))
    assert abs(axis["angle"] + TILT) < 0.03 and axis["tilt"] == -axis["angle"]
    assert abs(axis["centre"][0] - COLUMN) < 0.25 and axis["centre"][1] == SIZE // 2
    assert axis["crop"] == (31, 0, 231, SIZE)
    assert axis["column_middle"] == axis["centre"][0]
    spread = (axis["column_bottom"] - axis["column_top"]) / (SIZE - 1)
    assert math.isclose(spread, -math.tan(math.radians(axis["angle"])), rel_tol=1e-9)
    assert 0 <= axis["residual"] < 0.5
    # The same bytes after a header, and the pair corrected by a uniform flat.
    header = bytes(range(16))
    assert projconv.find_axis(header + first.tobytes(), header + opposite.tobytes(),
                              in_size=(SIZE, SIZE), header_len=16,
                              crop=(28, 0, 228, SIZE)) == axis
    corrected = projconv.find_axis(first, opposite, in_size=(SIZE, SIZE),
                                   flat=np.full((SIZE, SIZE), 4112, "<i2"))
    assert abs(corrected["angle"] + TILT) < 0.03
    assert abs(corrected["centre"][0] - COLUMN) < 0.25


@needs_finder
def test_projconv_batch_prints_the_measurement_rounded(tmp_path):
    first, opposite = projections()
    folder = raw_folder(tmp_path / "in", [first.tobytes(), opposite.tobytes()])
    printed = subprocess.run(
        [os.environ["PROJCONV_BATCH"], "--defaults", "--in-folder", str(folder),
         "--in-size", "%dx%d" % (SIZE, SIZE), "--out-size", "200x%d" % SIZE,
         "--crop", "28,0,228,%d" % SIZE,
         "--find-axis", "0,1", "--quiet"], check=True, capture_output=True, text=True).stdout
    axis = projconv.find_axis(first, opposite, in_size=(SIZE, SIZE), crop=(28, 0, 228, SIZE))
    x, y = (math.floor(v + 0.5) for v in axis["centre"])
    assert printed == "--angle %.3f --centre %d,%d --crop %d,%d,%d,%d\n" % (
        axis["angle"], x, y, *axis["crop"])
