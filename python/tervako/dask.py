"""The tables of tervako as Dask DataFrames: one partition per file, each computed by
tervako-batch's own code in whatever worker the scheduler picks (threads, processes, or the
machines of a `distributed` cluster), in the order of the files, so that computing one gives the
same rows in the same order as the local table.

    >>> from distributed import Client
    >>> client = Client()                        # or Client("tcp://scheduler:8786")
    >>> table = tervako.dask.frames_table(paths, frames).compute()

Every worker must be able to import tervako and to read the files at the paths given.
"""

import os

import dask
import dask.dataframe as dd

from . import tables

__all__ = ["blocks_table", "events_table", "fit_table", "frames_table"]


def _partitions(function, paths, options):
    paths = [os.fspath(p) for p in paths]
    if not paths:
        raise ValueError("no recordings given")
    # One job per partition: the scheduler runs the partitions side by side.
    options = dict(options)
    options.setdefault("jobs", 1)
    parts = [dask.delayed(function, pure=True)([path], **options) for path in paths]
    # The columns and types without reading a file: the table of a made-up recording, emptied.
    meta = _meta(function, options)
    return dd.from_delayed(parts, meta=meta, verify_meta=False)


def _meta(function, options):
    import tempfile

    from . import _tervako

    with tempfile.TemporaryDirectory(prefix="tervako-") as folder:
        path = os.path.join(folder, "meta.dat")
        code, _, errors = _tervako._run_batch(["synth", "--blocks", "2", path])
        if code != 0:
            raise RuntimeError(errors)
        # The blocks a selection names need not exist in the made-up recording.
        options = {k: v for k, v in options.items() if k not in ("select", "repair")}
        table = function([path], **options)
        if isinstance(table, tuple):
            table = table[0]
        return table.iloc[:0]


def frames_table(paths, frames=None, **options):
    """tervako.frames_table as a Dask DataFrame, one partition per file."""
    return _partitions(tables.frames_table, paths, dict(options, frames=frames))


def fit_table(paths, frames=None, **options):
    """tervako.fit_table as a Dask DataFrame, one partition per file."""
    return _partitions(tables.fit_table, paths, dict(options, frames=frames))


def blocks_table(paths, **options):
    """tervako.blocks_table as a Dask DataFrame, one partition per file."""
    return _partitions(tables.blocks_table, paths, options)


def events_table(paths, method="template", **options):
    """tervako.events_table (the events table only) as a Dask DataFrame, one partition per file."""
    if options.get("per_block"):
        raise ValueError("per_block gives two tables: ask for the events table alone")
    return _partitions(tables.events_table, paths, dict(options, method=method))
