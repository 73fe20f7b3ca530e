"""Fixtures of the module's tests: the batch tool built beside the module, and the sample
recordings of the repository."""

import os
import pathlib
import subprocess

import pytest


@pytest.fixture(scope="session")
def batch():
    """Runs tervako-batch with arguments and returns its standard output (it must succeed)."""
    exe = os.environ.get("TERVAKO_BATCH")
    if not exe:
        pytest.skip("TERVAKO_BATCH is not set (run the tests through ctest)")

    def run(*args):
        done = subprocess.run([exe, *map(str, args)], capture_output=True, check=False)
        assert done.returncode == 0, done.stderr.decode()
        return done.stdout.decode()

    return run


@pytest.fixture(scope="session")
def samples():
    """The sample recordings: every ABF and ATF file of tests/data."""
    folder = pathlib.Path(os.environ.get("TERVAKO_SAMPLES", pathlib.Path(__file__).parents[2] / "tests" / "data"))
    files = sorted(p for p in folder.iterdir() if p.suffix.lower() in (".abf", ".atf"))
    assert files, folder
    return files
