#!/usr/bin/python3
"""The peer of the experiment-tree benchmark (zm_bench_tree): SciPy's median
linkage on leaves of the shapes the benchmark times (2,000 x 100 and
10,000 x 20), drawn the same way - around 8 centres, unit noise, complete -
with NumPy's generator (so data of the same shape, not the same values).
The median linkage merges the two nearest nodes and gives the new node the
mean of their profiles, as the experiment tree does.

    /usr/bin/python3 bench/tree_peer.py

Debian: apt-get install -y python3-scipy.  Run by hand, not in CI.
"""
import time

import numpy as np
from scipy.cluster.hierarchy import linkage


def main():
    rng = np.random.default_rng(2028)
    for leaves, rows in ((2000, 100), (10000, 20)):
        centres = 3.0 * rng.standard_normal((8, rows))
        values = centres[np.arange(leaves) % 8] + rng.standard_normal((leaves, rows))
        times = []
        for _ in range(3):
            start = time.perf_counter()
            linkage(values, method="median")
            times.append(time.perf_counter() - start)
        print("%d leaves x %d values: median linkage %.3f s (the least of 3: %s)"
              % (leaves, rows, min(times), ", ".join("%.3f" % t for t in times)))


if __name__ == "__main__":
    main()
