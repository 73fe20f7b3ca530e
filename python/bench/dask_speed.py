"""tervako.dask.frames_table of many files on a LocalCluster of 4 worker processes against one.
Not a test: run it by hand and read the figures.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/dask_speed.py FOLDER
(FOLDER receives 64 synthetic recordings of 20,000 blocks each, written by tervako-batch synth.)
"""

import os
import statistics
import sys
import time

import tervako
import tervako.dask
from tervako import _tervako


def files(folder, count=64, blocks=20000):
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i in range(count):
        path = os.path.join(folder, f"synth{i:02}.dat")
        if not os.path.exists(path):
            code, _, err = _tervako._run_batch(["synth", "--blocks", str(blocks), "--seed", str(i), path])
            assert code == 0, err
        paths.append(path)
    return paths


def timed(workers, paths, frames, rounds=5):
    import distributed

    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        tervako.dask.frames_table(paths[:workers], frames).compute()  # the workers warm
        times = []
        for _ in range(rounds):
            start = time.perf_counter()
            table = tervako.dask.frames_table(paths, frames).compute()
            times.append(time.perf_counter() - start)
    return statistics.median(times), len(table)


def main(folder):
    paths = files(folder)
    frames = [tervako.Frame(1, 10), tervako.Frame(11, 20), tervako.Frame(12, 40, "Peak"),
              tervako.Frame(12, 40, "Rise 10-90"), tervako.Frame(12, 40, "Half width")]
    one, rows = timed(1, paths, frames)
    four, _ = timed(4, paths, frames)
    print(f"{len(paths)} files, {rows} rows: 1 worker {one:.2f} s, 4 workers {four:.2f} s, "
          f"{one / four:.1f}x")


if __name__ == "__main__":
    main(sys.argv[1])
