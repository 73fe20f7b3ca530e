"""The tables: the columns and numbers of tervako-batch's own CSV tables, locally and on a Dask
cluster; a damaged file raises FormatError naming it."""

import csv
import math

import pandas as pd
import pytest

import tervako
import tervako.dask

FRAMES = [
    tervako.Frame(0, 5),
    tervako.Frame(5, 10, "Mean"),
    tervako.Frame(10, 200, "Peak"),
    tervako.Frame(10, 200, 7),  # Rise 10-90, by its index
    tervako.Frame(10, 200, "Half width"),
    tervako.Frame(10, 200, "Area"),
]


def batch_table(batch, tmp_path, *arguments):
    """The rows of a table that tervako-batch writes, each cell as text."""
    out = tmp_path / "batch.csv"
    batch(arguments[0], "--csv", out, *arguments[1:])
    with open(out, newline="", encoding="utf-8") as table:
        return list(csv.reader(table))


def assert_same(frame, rows):
    """frame holds exactly the table's columns and cells: texts as written, numbers equal as
    doubles, empty cells as NaN."""
    assert list(frame.columns) == rows[0]
    assert len(frame) == len(rows) - 1
    for column, name in enumerate(rows[0]):
        values = frame[name].tolist()
        for row, value in zip(rows[1:], values):
            cell = row[column]
            if frame[name].dtype == object:
                assert value == cell, (name, cell)
            elif cell == "":
                assert math.isnan(value), name
            else:
                assert value == float(cell) and not isinstance(value, str), (name, cell, value)


def frame_arguments():
    return [a for f in FRAMES for a in ("--frame", f.argument())]


def test_frames_table_is_the_frames_csv_of_tervako_batch(batch, samples, tmp_path):
    table = tervako.frames_table(samples, FRAMES, polarity="down", peak_points=3)
    rows = batch_table(batch, tmp_path, "frames", *frame_arguments(), "--polarity", "down",
                       "--peak-points", "3", *samples)
    assert_same(table, rows)
    assert table["block"].dtype == "int64"
    assert table["start_s"].dtype == "float64"


def test_blocks_and_events_tables_are_those_of_tervako_batch(batch, samples, tmp_path):
    few = samples[:3]
    assert_same(tervako.blocks_table(few, select="1-2"),
                batch_table(batch, tmp_path, "blocks", "--select", "1-2", *few))
    events = tervako.events_table(few, "threshold", level=-20.0, refractory_ms=2)
    rows = batch_table(batch, tmp_path, "events", "--method", "threshold", "--level", "-20",
                       "--refractory-ms", "2", *few)
    assert_same(events, rows)


def test_fit_table_is_the_fit_csv_of_tervako_batch(batch, samples, tmp_path):
    frames = FRAMES[:2] + [tervako.Frame(10, 200, "Tau")]
    table = tervako.fit_table(samples[:4], frames, model="bi", offset="baseline")
    rows = batch_table(batch, tmp_path, "fit", *[a for f in frames for a in ("--frame", f.argument())],
                       "--model", "bi", "--offset", "baseline", *samples[:4])
    assert_same(table, rows)
    assert set(table["status"]) <= {"ok", "no-convergence", "out-of-range", "too-few-points"}


def test_a_damaged_file_or_a_wrong_option_raises(tmp_path, samples):
    cut = tmp_path / "cut.abf"
    cut.write_bytes(samples[0].read_bytes()[:5000])
    with pytest.raises(tervako.FormatError, match="cut.abf") as raised:
        tervako.frames_table([samples[1], cut])
    assert "table.csv" not in str(raised.value)  # the call's own table is no concern of the user
    with pytest.raises(ValueError, match="polarity"):
        tervako.frames_table(samples[:1], polarity="sideways")
    with pytest.raises(TypeError):
        tervako.Frame(0, 1, 2.5)


def test_a_dask_cluster_gives_the_local_table(samples):
    distributed = pytest.importorskip("distributed")
    files = (samples * 2)[:8]
    local = tervako.frames_table(files, FRAMES)
    lazy = tervako.dask.frames_table(files, FRAMES)
    assert lazy.npartitions == len(files)
    assert list(lazy.columns) == list(local.columns)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        computed = lazy.compute()
    pd.testing.assert_frame_equal(computed.reset_index(drop=True), local, check_exact=True)
    # The other tables come the same way.
    computed = tervako.dask.events_table(files[:2], "threshold").compute(scheduler="threads")
    pd.testing.assert_frame_equal(computed.reset_index(drop=True),
                                  tervako.events_table(files[:2], "threshold"), check_exact=True)
