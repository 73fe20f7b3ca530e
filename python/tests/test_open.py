"""tervako.open: every sample reads as tervako-batch describes it; samples, counts and the errors."""

import io
import json
import threading

import numpy as np
import pandas as pd
import pytest

import tervako


def test_every_sample_opens_as_info_json_describes_it(batch, samples):
    described = json.loads(batch("info", "--json", *samples))
    for path, info in zip(samples, described):
        rec = tervako.open(path)
        assert rec.format == info["format"], path
        assert rec.version == info["version"]
        start = rec.start.isoformat(timespec="milliseconds") if rec.start else None
        assert start == info["start"]
        assert [b.name for b in rec.boxes] == [b["name"] for b in info["boxes"]]
        for box, expected in zip(rec.boxes, info["boxes"]):
            assert box.channel == expected["channel"]
            assert box.unit == expected["unit"]
            assert len(box) == len(expected["blocks"])
            for block, e in zip(box.blocks, expected["blocks"]):
                assert len(block) == e["points"]
                assert block.duration_ms == e["duration_ms"]
                if e["start_s"] is None:
                    assert np.isnan(block.start_s)
                else:
                    assert block.start_s == e["start_s"]


def test_samples_are_the_values_of_blocks_csv(batch, samples, tmp_path):
    for path in samples[:4]:
        out = tmp_path / "b.csv"
        batch("blocks", "--csv", out, path)
        table = pd.read_csv(out, keep_default_na=False, dtype={"channel": str, "unit": str},
                            float_precision="round_trip")
        rec = tervako.open(path)
        values = np.concatenate([blk.samples for box in rec.boxes for blk in box.blocks])
        np.testing.assert_array_equal(values, table["value"].to_numpy())


def test_raw_counts_are_the_blocks_own_without_a_copy():
    rec = tervako.open(pytest.importorskip("pathlib").Path(__file__).parents[2] / "tests" / "data" / "f1.abf")
    block = rec.boxes[0][0]
    raw = block.raw
    assert raw.dtype == np.int16
    assert not raw.flags.writeable
    assert raw.ctypes.data == block.raw.ctypes.data  # the same memory each time
    np.testing.assert_allclose(raw * block.scale + block.offset, block.samples, rtol=1e-15, atol=1e-12)
    del rec, block
    assert raw[0] == raw[0]  # still readable after the recording is gone


def test_a_damaged_or_foreign_file_raises_naming_it(tmp_path):
    text = tmp_path / "notes.dat"
    text.write_text("not a recording")
    with pytest.raises(tervako.FormatError, match="notes.dat"):
        tervako.open(text)
    cut = tmp_path / "cut.abf"
    data = (pytest.importorskip("pathlib").Path(__file__).parents[2] / "tests" / "data" / "18702001-ramp.abf").read_bytes()
    cut.write_bytes(data[:10000])
    with pytest.raises(tervako.FormatError, match="cut.abf"):
        tervako.open(cut)
    with pytest.raises(tervako.FileError, match="missing.abf"):
        tervako.open(tmp_path / "missing.abf")
    assert issubclass(tervako.FileError, OSError)


def test_threads_read_side_by_side(samples):
    results = {}

    def read(path):
        results[path] = sum(len(b) for box in tervako.open(path).boxes for b in box.blocks)

    threads = [threading.Thread(target=read, args=(p,)) for p in samples]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for path in samples:
        assert results[path] == sum(len(b) for box in tervako.open(path).boxes for b in box.blocks)
