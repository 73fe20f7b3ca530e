"""Tervako's readers and tables for Python.

    >>> import tervako
    >>> rec = tervako.open("cell01.abf")
    >>> rec.format, [box.name for box in rec.boxes]
    >>> samples = rec.boxes[0].blocks[0].samples      # numpy float64, physical units

The tables of tervako-batch (frames_table, blocks_table, fit_table, events_table) come as pandas DataFrames
with the same columns and numbers; tervako.dask gives them as Dask DataFrames of one partition per
file, for a cluster.

A recording's format is told by its content (Oskan, ABF 1 and 2, ATF, ...). A file that is not
usable raises tervako.FormatError, one that cannot be opened tervako.FileError (an OSError), each
with the reader's message naming the file. The work is done in C++ without holding the GIL, so
Python threads read files in parallel.
"""

from ._tervako import Block, Box, FileError, FormatError, Recording, formats, kinds
from ._tervako import open as _open
from .tables import Frame, blocks_table, events_table, fit_table, frames_table

__all__ = [
    "Block",
    "Box",
    "FileError",
    "FormatError",
    "Frame",
    "Recording",
    "blocks_table",
    "events_table",
    "fit_table",
    "formats",
    "frames_table",
    "kinds",
    "open",
]


def open(path, segment_ms=1000.0, repair=False):
    """Reads the recording at path into its boxes (a box per channel, or per series).

    segment_ms: the block length that continuous (gap-free) recordings are cut into, as the
    program's Options say (0 keeps a whole recording as one block).
    repair: read the whole blocks of a file that is not whole (an Oskan file whose size is not a
    whole number of records) instead of refusing it.
    """
    import os

    return _open(os.fspath(path), float(segment_ms), bool(repair))
