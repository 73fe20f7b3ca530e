# Types of the tervako package, for editors and type checkers.
import datetime
import os
from typing import Iterator, Sequence, Union

import numpy as np
import numpy.typing as npt
import pandas as pd

_Path = Union[str, os.PathLike[str]]

class FormatError(ValueError): ...
class FileError(OSError): ...

class Block:
    @property
    def samples(self) -> npt.NDArray[np.float64]: ...
    @property
    def raw(self) -> npt.NDArray[np.int16]: ...
    @property
    def scale(self) -> float: ...
    @property
    def offset(self) -> float: ...
    @property
    def start_s(self) -> float: ...
    @property
    def duration_ms(self) -> float: ...
    @property
    def comment(self) -> str: ...
    def __len__(self) -> int: ...

class Box:
    @property
    def name(self) -> str: ...
    @property
    def channel(self) -> str | None: ...
    @property
    def unit(self) -> str | None: ...
    @property
    def rate_hz(self) -> float: ...
    @property
    def blocks(self) -> list[Block]: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> Block: ...

class Recording:
    @property
    def path(self) -> str: ...
    @property
    def format(self) -> str: ...
    @property
    def version(self) -> str: ...
    @property
    def mode(self) -> str: ...
    @property
    def start(self) -> datetime.datetime | None: ...
    @property
    def boxes(self) -> list[Box]: ...

class Frame:
    start_ms: float
    finish_ms: float
    kind: int | str
    def __init__(self, start_ms: float, finish_ms: float, kind: int | str = "Mean") -> None: ...

def open(path: _Path, segment_ms: float = 1000.0, repair: bool = False) -> Recording: ...
def formats() -> list[str]: ...
def kinds() -> list[str]: ...
def frames_table(
    paths: Sequence[_Path],
    frames: Sequence[Frame | tuple[float, float, int | str]] | _Path | None = None,
    *,
    polarity: str = "auto",
    peak_points: int = 1,
    slope_points: int = 2,
    negate: bool = False,
    x: float = 3000.0,
    select: str | Sequence[int] | None = None,
    segment_ms: float = 1000.0,
    repair: bool = False,
    jobs: int | None = None,
    settings: _Path | None = None,
) -> pd.DataFrame: ...
def fit_table(
    paths: Sequence[_Path],
    frames: Sequence[Frame | tuple[float, float, int | str]] | _Path | None = None,
    *,
    model: str = "mono",
    offset: str = "free",
    start: str = "peak",
    polarity: str = "auto",
    peak_points: int = 1,
    select: str | Sequence[int] | None = None,
    segment_ms: float = 1000.0,
    repair: bool = False,
    jobs: int | None = None,
    settings: _Path | None = None,
) -> pd.DataFrame: ...
def blocks_table(
    paths: Sequence[_Path],
    *,
    select: str | Sequence[int] | None = None,
    segment_ms: float = 1000.0,
    repair: bool = False,
    jobs: int | None = None,
    settings: _Path | None = None,
) -> pd.DataFrame: ...
def events_table(
    paths: Sequence[_Path],
    method: str = "template",
    *,
    per_block: bool = False,
    select: str | Sequence[int] | None = None,
    segment_ms: float = 1000.0,
    repair: bool = False,
    jobs: int | None = None,
    settings: _Path | None = None,
    **options: float | int | str,
) -> pd.DataFrame | tuple[pd.DataFrame, pd.DataFrame]: ...
