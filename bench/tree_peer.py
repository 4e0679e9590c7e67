#!/usr/bin/python3
"""The experiment tree beside SciPy's median linkage on the same files:
2,000 genes x 100 experiments and 10,000 x 20 (8 blobs, complete), written
by zm_write_bench_data, each gene a leaf.  The engine's tree (zm_tree_merges,
Euclidean) on one distance thread and on the default eight, the least of
five computations each; the peer's median linkage on the same values (read
as single-precision floats, as the engine reads them), the least of five.
Then the merges: the same pairs in the same order, and the same merge
distances within rounding.  Exit status 0 when one thread and eight made the
same merges and every peer the same clusters.

    bench/tree_peer.py [build folder]

Debian: apt-get install -y python3-scipy.  Run by hand, not in CI.  Where
the fastcluster module is installed too (python3-fastcluster), its median
linkage on the vectors and on the distance matrix is timed beside SciPy's
and its merges compared the same way.

Why median linkage: a merged node's profile is the plain mean of its two
children's, whatever their sizes, and distances are measured again from the
profiles; with Euclidean distances that is the median (WPGMC) linkage.  The
engine's distance is the root mean square difference, SciPy's the Euclidean
norm, so SciPy's heights are divided by the square root of the number of
values.  Leaves and merges are numbered alike in both (leaves 0 .. n-1, the
node of merge i is n + i).
"""
import os

for _var in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[_var] = "1"

import re
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.cluster.hierarchy import linkage

try:
    import fastcluster
except ImportError:
    fastcluster = None

FILES = ("2000x100_k8.csv", "10000x20_k8.csv")
REPEATS = 5


def readvalues(path):
    """A dataset file's values as the engine reads them: single precision."""
    with open(path) as f:
        f.readline()
        rows = [line.rstrip("\n").split(",")[2:] for line in f if line.strip()]
    return np.array(rows, dtype=np.float32).astype(np.float64)


def enginerun(tool, path, threads, merges):
    out = subprocess.run([tool, path, str(threads), "1", merges], check=True, capture_output=True, text=True).stdout
    return float(re.search(r": ([0-9.]+) s", out).group(1))


def readmerges(path):
    pairs, dist = [], []
    with open(path) as f:
        for line in f:
            a, b, d, _ = line.split()
            pairs.append(frozenset((int(a), int(b))))
            dist.append(float(d))
    return pairs, np.array(dist)


def leafsets(pairs, leaves):
    """Each merge's node as the set of its leaves, whatever order made it."""
    sets = [frozenset((i,)) for i in range(leaves)]
    for p in pairs:
        a, b = tuple(p)
        sets.append(sets[a] | sets[b])
    return sets[leaves:]


def compare(enginepairs, enginedist, peerpairs, peerdist, leaves):
    inorder = sum(1 for a, b in zip(enginepairs, peerpairs) if a == b)
    # The same clusters, even where two independent merges came in the
    # other order (their numbers then differ).
    enginesets = dict(zip(leafsets(enginepairs, leaves), enginedist))
    peersets = dict(zip(leafsets(peerpairs, leaves), peerdist))
    common = set(enginesets) & set(peersets)
    worst = max((abs(enginesets[s] - peersets[s]) / max(abs(peersets[s]), 1e-12) for s in common), default=0.0)
    print("    merges: %d of %d the same pair in the same order, %d of %d the same cluster;"
          " merge distances within %.2g (relative) of the peer's"
          % (inorder, len(peerpairs), len(common), len(peerpairs), worst))
    return inorder == len(peerpairs), len(common) == len(peerpairs)


def main(argv):
    build = argv[1] if len(argv) > 1 else "build"
    writer = os.path.join(build, "bench", "zm_write_bench_data")
    tool = os.path.join(build, "bench", "zm_tree_merges")
    if not (os.access(writer, os.X_OK) and os.access(tool, os.X_OK)):
        print("build zm_write_bench_data and zm_tree_merges first (cmake --build %s --target"
              " zm_write_bench_data zm_tree_merges)" % build, file=sys.stderr)
        return 1
    same = True
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([writer, work] + list(FILES), check=True, stdout=subprocess.DEVNULL)
        for name in FILES:
            path = os.path.join(work, name)
            values = readvalues(path)
            leaves, rows = values.shape
            print("%s: %d leaves x %d values, Euclidean, load %s" % (name, leaves, rows, loadnow()))
            merges = {threads: os.path.join(work, "merges%d.txt" % threads) for threads in (1, 8)}
            times = {threads: [] for threads in (1, 8)}
            # One thread and eight by turns, so that a change of load
            # falls on both.
            for _ in range(REPEATS):
                for threads in (1, 8):
                    times[threads].append(enginerun(tool, path, threads, merges[threads]))
            peers = [("SciPy median linkage", lambda: linkage(values, method="median"))]
            if fastcluster:
                peers.append(("fastcluster, vectors", lambda: fastcluster.linkage_vector(values, method="median")))
                peers.append(("fastcluster, matrix", lambda: fastcluster.linkage(values, method="median")))
            results = []
            for label, peer in peers:
                peertimes = []
                for _ in range(REPEATS):
                    start = time.perf_counter()
                    z = peer()
                    peertimes.append(time.perf_counter() - start)
                results.append((label, z, peertimes))
            for threads in (1, 8):
                print("  engine, up to %d distance thread%s %.3f s (the least of %s)"
                      % (threads, "" if threads == 1 else "s", min(times[threads]),
                         ", ".join("%.3f" % t for t in times[threads])))
            for label, z, peertimes in results:
                print("  %-29s %.3f s (the least of %s); engine / peer %.2f on one thread, %.2f with up to 8"
                      % (label, min(peertimes), ", ".join("%.3f" % t for t in peertimes),
                         min(times[1]) / min(peertimes), min(times[8]) / min(peertimes)))
            with open(merges[1]) as a, open(merges[8]) as b:
                threadsame = a.read() == b.read()
            print("  one thread and eight: %s" % ("the same merges" if threadsame else "DIFFERENT merges"))
            same = same and threadsame
            pairs, dist = readmerges(merges[1])
            for label, z, _ in results:
                print("  against %s:" % label)
                peerpairs = [frozenset((int(a), int(b))) for a, b in z[:, :2]]
                same = compare(pairs, dist, peerpairs, z[:, 2] / np.sqrt(rows), leaves)[1] and same
            print("  load %s" % loadnow())
            sys.stdout.flush()
    return 0 if same else 1


def loadnow():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
