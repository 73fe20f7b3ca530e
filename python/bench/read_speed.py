"""Reading every sample of the ABF sample recordings into numpy: tervako against Debian's
python3-neo (neo.io.AxonIO), side by side. Not a test: run it by hand and read the figures.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/read_speed.py tests/data/*.abf
"""

import statistics
import sys
import time

import numpy as np

import tervako


def with_tervako(paths):
    total = 0
    for path in paths:
        for box in tervako.open(path).boxes:
            for block in box.blocks:
                total += block.samples.size
    return total


def with_neo(paths):
    import neo

    total = 0
    for path in paths:
        reader = neo.io.AxonIO(filename=str(path))
        for segment in reader.read_block(lazy=False).segments:
            for signal in segment.analogsignals:
                total += np.asarray(signal.magnitude, dtype=np.float64).size
    return total


def timed(function, paths, rounds=7):
    times, count = [], 0
    for _ in range(rounds):
        start = time.perf_counter()
        count = function(paths)
        times.append(time.perf_counter() - start)
    return statistics.median(times), count


def readable_by_neo(paths):
    """The files neo reads at all (it refuses some real recordings, such as those of two
    channels of one name)."""
    kept = []
    for path in paths:
        try:
            with_neo([path])
            kept.append(path)
        except Exception as error:  # what neo raises varies
            print(f"neo cannot read {path}: {type(error).__name__}: {error}")
    return kept


def main(paths):
    paths = readable_by_neo(paths)
    ours, n1 = timed(with_tervako, paths)
    theirs, n2 = timed(with_neo, paths)
    print(f"tervako {ours * 1000:.1f} ms for {n1} samples; neo {theirs * 1000:.1f} ms for {n2} "
          f"samples; {theirs / ours:.1f}x")


if __name__ == "__main__":
    main(sys.argv[1:])
