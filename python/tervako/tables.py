"""The tables of tervako-batch as pandas DataFrames: the same command run in this process, the same
columns and the same numbers (read back exactly: the tables write the shortest text of each
double)."""

import os
import tempfile

import pandas as pd

from . import _tervako
from ._tervako import FormatError

# The columns that hold texts and whole numbers; every other column holds reals, NaN where the
# table's cell is empty (a measurement that was not found).
_TEXTS = {"file", "channel", "unit", "time", "comment", "model", "status"}
_INTEGERS = {"block", "event", "frame", "iterations", "count"}


class Frame:
    """A frame of a frame set: a window from start_ms to finish_ms (ms from a block's first sample)
    and the kind of measurement taken in it, by name ("Mean", "Peak", "Rise 10-90", ...) or by its
    index in tervako.kinds(). The first frame of a set is the baseline window, the second the
    normalisation window, the others the measurement frames."""

    def __init__(self, start_ms, finish_ms, kind="Mean"):
        self.start_ms = float(start_ms)
        self.finish_ms = float(finish_ms)
        if isinstance(kind, bool) or not isinstance(kind, (int, str)):
            raise TypeError("kind must be a name or an index of tervako.kinds()")
        self.kind = kind

    def __repr__(self):
        return f"Frame({self.start_ms!r}, {self.finish_ms!r}, {self.kind!r})"

    def argument(self):
        return f"{self.start_ms!r}-{self.finish_ms!r}:{self.kind}"


def _frame_arguments(frames):
    """--frames FILE for a path, --frame START-FINISH:KIND for each Frame (or (start, finish, kind)
    tuple); nothing for None (the program's five frames)."""
    if frames is None:
        return []
    if isinstance(frames, (str, os.PathLike)):
        return ["--frames", os.fspath(frames)]
    arguments = []
    for frame in frames:
        if not isinstance(frame, Frame):
            frame = Frame(*frame)
        arguments += ["--frame", frame.argument()]
    return arguments


def _number(value):
    return repr(float(value))


def _option_text(value):
    """An option's value as the command line reads it: texts as they are, whole numbers as such,
    reals in their shortest exact form with "."."""
    if isinstance(value, str):
        return value
    if isinstance(value, int) and not isinstance(value, bool):
        return str(value)
    return _number(value)


def _common_arguments(select, segment_ms, repair, jobs, settings):
    arguments = []
    if settings is not None:
        arguments += ["--settings", os.fspath(settings)]
    if select is not None:
        arguments += ["--select", select if isinstance(select, str) else ",".join(map(str, select))]
    arguments += ["--segment", _number(segment_ms)]
    if repair:
        arguments.append("--repair")
    if jobs is not None:
        arguments += ["--jobs", str(int(jobs))]
    return arguments


def _read_table(path):
    with open(path, encoding="utf-8", newline="") as table:
        header = table.readline().rstrip("\r\n").split(",")
    numbers = [c for c in header if c not in _TEXTS]
    frame = pd.read_csv(
        path,
        dtype={c: str for c in header if c in _TEXTS},
        keep_default_na=False,
        na_values={c: [""] for c in numbers},
        float_precision="round_trip",
        encoding="utf-8",
    )
    for column in frame.columns:
        if column in _INTEGERS:
            frame[column] = frame[column].astype("int64")
        elif column not in _TEXTS:
            frame[column] = frame[column].astype("float64")
    return frame


def run_table(command, paths, arguments, extra_output=None):
    """Runs `tervako-batch <command> --csv OUT <arguments> <paths>` in this process and returns the
    table (and the second table of extra_output, an option such as "--per-block"). A file that
    fails raises FormatError with the messages that name it; a wrong option raises ValueError."""
    paths = [os.fspath(p) for p in paths]
    if not paths:
        raise ValueError("no recordings given")
    with tempfile.TemporaryDirectory(prefix="tervako-") as folder:
        out = os.path.join(folder, "table.csv")
        line = [command, "--csv", out]
        second = None
        if extra_output:
            second = os.path.join(folder, "second.csv")
            line += [extra_output, second]
        code, _, errors = _tervako._run_batch(line + list(arguments) + ["--"] + paths)
        if code != 0:
            # The messages that name the inputs; not those of this call's own temporary table.
            lines = [l.removeprefix("tervako-batch: ") for l in errors.splitlines()
                     if l.strip() and folder not in l]
            message = "\n".join(lines)
            raise ValueError(message) if code == 2 else FormatError(message)
        table = _read_table(out)
        if second is None:
            return table
        return table, _read_table(second)


def frames_table(paths, frames=None, *, polarity="auto", peak_points=1, slope_points=2,
                 negate=False, x=3000.0, select=None, segment_ms=1000.0, repair=False, jobs=None,
                 settings=None):
    """The table of `tervako-batch frames --csv`: a row per block of every file, its file,
    channel, unit, block, time, start_s and comment, then a column per enabled measurement frame.

    frames: a list of Frame (frame 0 the baseline window first), a path of a frames file, or None
    for the program's five frames. polarity "auto", "up" or "down"; x the X of the program's
    question (every amplitude times 3000 / x); select the box positions ("1-3,5" or a list).
    """
    arguments = _frame_arguments(frames) + [
        "--polarity", polarity,
        "--peak-points", str(int(peak_points)),
        "--slope-points", str(int(slope_points)),
        "--x", _number(x),
        "--negate" if negate else "--no-negate",
    ] + _common_arguments(select, segment_ms, repair, jobs, settings)
    return run_table("frames", paths, arguments)


def fit_table(paths, frames=None, *, model="mono", offset="free", start="peak", polarity="auto",
              peak_points=1, select=None, segment_ms=1000.0, repair=False, jobs=None,
              settings=None):
    """The table of `tervako-batch fit --csv`: a row per block and enabled measurement frame of
    every file, the decay fitted from the frame's peak (start="start": from its first sample) to
    its end: model "mono" or "bi", offset "free" or "baseline"; the columns t0_ms, A1, tau1_ms,
    A2, tau2_ms, C, tau_w_ms, sse, r2, iterations and status ("ok", "no-convergence",
    "out-of-range", "too-few-points")."""
    arguments = _frame_arguments(frames) + [
        "--model", model,
        "--offset", offset,
        "--from", start,
        "--polarity", polarity,
        "--peak-points", str(int(peak_points)),
    ] + _common_arguments(select, segment_ms, repair, jobs, settings)
    return run_table("fit", paths, arguments)


def blocks_table(paths, *, select=None, segment_ms=1000.0, repair=False, jobs=None,
                 settings=None):
    """The table of `tervako-batch blocks --csv`: a row per sample of every block of every file
    (file, channel, unit, block, time_ms, value)."""
    return run_table("blocks", paths, _common_arguments(select, segment_ms, repair, jobs, settings))


def events_table(paths, method="template", *, per_block=False, select=None, segment_ms=1000.0,
                 repair=False, jobs=None, settings=None, **options):
    """The table of `tervako-batch events --csv`: a row per event. method "threshold", "template"
    or "deconvolution"; options are the command's method options with "_" for "-"
    (level=-20, refractory_ms=1, tau_rise_ms=0.5, tau_decay_ms=5, criterion=4, lowpass_hz=500,
    sigmas=4, polarity="auto", ...). With per_block, also the table of every block searched
    (count, first_latency_ms, mean_frequency_hz): a pair of tables."""
    arguments = ["--method", method]
    for name, value in options.items():
        arguments += ["--" + name.replace("_", "-"), _option_text(value)]
    arguments += _common_arguments(select, segment_ms, repair, jobs, settings)
    return run_table("events", paths, arguments, "--per-block" if per_block else None)
