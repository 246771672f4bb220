"""Timing helpers for the bench scripts: wall times of whole program runs, their peak memory,
and min / median / max over interleaved rounds.

The machine the benches run on is usually busy with other work, so a figure is never one run:
every round runs each contestant once, one after the other, and the figures are taken over the
rounds. A ratio is taken within each round (both sides ran under the same load) and then over
the rounds.
"""

import os
import statistics
import subprocess
import time


def run_timed(cmd, stdin_path, stdout_path, env=None):
    """Wall time in seconds of one run of cmd, standard input and output on the given files,
    in a session of its own (no controlling terminal); fails on a non-zero exit status unless
    the run reached its end by the input ending (marvoc's exit 62 at a question)."""
    with open(stdin_path, "rb") as stdin, open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        code = subprocess.run(cmd, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL,
                              env=env, start_new_session=True).returncode
        elapsed = time.perf_counter() - start
    if code not in (0, 62):
        raise SystemExit(f"{cmd[0]} exited with {code}")
    return elapsed


def peak_kb(cmd, stdin_path, stdout_path, env=None):
    """The peak resident set in KB of one run of cmd, from GNU time (a small C program that
    forks, so its own pages hardly count in the child's figure, where a Python parent's
    would); None without /usr/bin/time."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    report = stdout_path + ".time"
    with open(stdin_path, "rb") as stdin, open(stdout_path, "wb") as stdout:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd, stdin=stdin,
                       stdout=stdout, stderr=subprocess.DEVNULL, env=env,
                       start_new_session=True)
    with open(report) as text:
        return int(text.read().split()[-1])


def spread(values, unit="", scale=1.0, digits=3):
    """'min / median / max' of values, each times scale, with the unit after the last."""
    low, mid, high = (v * scale for v in (min(values), statistics.median(values), max(values)))
    return f"{low:.{digits}f} / {mid:.{digits}f} / {high:.{digits}f}{unit}"


def ratios(tops, bottoms):
    """Each round's top / bottom."""
    return [t / b for t, b in zip(tops, bottoms)]


def verdict(values, bar, goal=None):
    """Whether the median meets the bar (and the goal, when there is one)."""
    mid = statistics.median(values)
    text = f"bar <= {bar}: {'met' if mid <= bar else 'MISSED'}"
    if goal is not None:
        text += f", goal <= {goal}: {'met' if mid <= goal else 'missed'}"
    return text
