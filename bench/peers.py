#!/usr/bin/python3
"""The peers of the clustering benchmarks, on the files zm_write_bench_data
writes: scikit-learn's KMeans (10 k-means++ starts) and GaussianMixture
(diagonal covariances, 1 and 5 starts), one thread each, fit time only.

    build/bench/zm_write_bench_data /tmp/zm_data
    /usr/bin/python3 bench/peers.py [--kmeans-starts=10,100] /tmp/zm_data [file.csv ...]

--kmeans-starts: the numbers of k-means++ starts to time (default 10).

Debian: apt-get install -y python3-sklearn.  Run by hand, not in CI.

The peers take no missing values: each is filled with its column's mean
(said in the output).  Each partition's criterion is then given in the
engine's classic units: the sum over genes of the squared Euclidean
distance to their cluster's mean, means and distances over the present
values only.  The engine's Gaussian criterion has a uniform noise component
the peer does not, so its log-likelihood is given for what it is, beside the
classic criterion of its hard partition.  ARI: agreement with the blobs the
data were generated from (gene i in blob i mod k).
"""
import os

for _var in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[_var] = "1"

import re
import sys
import time

import numpy as np
from sklearn.cluster import KMeans
from sklearn.metrics import adjusted_rand_score
from sklearn.mixture import GaussianMixture

try:
    from threadpoolctl import threadpool_limits
except ImportError:  # the environment variables above then do the work
    threadpool_limits = None

DEFAULT_FILES = ("2000x20_k8.csv", "20000x100_k30_na20.csv", "20000x100_k30.csv")


def readdataset(path):
    """The values (NaN where missing) of a dataset file."""
    with open(path) as f:
        header = f.readline().rstrip("\n").split(",")
        rows = [line.rstrip("\n").split(",")[2:] for line in f if line.strip()]
    values = np.array([[np.nan if v in ("NA", "") else float(v) for v in r] for r in rows], dtype=np.float64)
    assert values.shape[1] == len(header) - 2
    return values


def clustersof(path):
    match = re.search(r"_k(\d+)", os.path.basename(path))
    return int(match.group(1)) if match else 8


def classiccriterion(values, labels):
    """The engine's classic criterion of a partition (missing values skipped)."""
    present = ~np.isnan(values)
    filled = np.where(present, values, 0.0)
    total = 0.0
    for g in np.unique(labels):
        member = labels == g
        counts = present[member].sum(axis=0)
        means = np.divide(filled[member].sum(axis=0), counts, out=np.zeros(values.shape[1]), where=counts > 0)
        diff = np.where(present[member], filled[member] - means, 0.0)
        total += float((diff * diff).sum())
    return total


def run(path, kmeansstarts=(10,)):
    values = readdataset(path)
    k = clustersof(path)
    missing = int(np.isnan(values).sum())
    data = values
    note = "no missing values"
    if missing:
        data = np.where(np.isnan(values), np.nanmean(values, axis=0), values)
        note = "%d missing values filled with their column's mean" % missing
    blobs = np.arange(values.shape[0]) % k
    print("%s: %d x %d, %d clusters, %s" % (os.path.basename(path), values.shape[0], values.shape[1], k, note))

    for starts in kmeansstarts:
        start = time.perf_counter()
        km = KMeans(n_clusters=k, n_init=starts, init="k-means++", random_state=0).fit(data)
        seconds = time.perf_counter() - start
        print("  KMeans %3d starts         %8.3f s  criterion %.10g  (inertia %.6g)  ARI %.4f"
              % (starts, seconds, classiccriterion(values, km.labels_), km.inertia_,
                 adjusted_rand_score(blobs, km.labels_)))

    for starts in (1, 5):
        start = time.perf_counter()
        gm = GaussianMixture(n_components=k, covariance_type="diag", n_init=starts, random_state=0).fit(data)
        seconds = time.perf_counter() - start
        labels = gm.predict(data)
        print("  GaussianMixture diag. %d st %8.3f s  criterion %.10g  (log-likelihood %.6g, %d EM passes)  ARI %.4f"
              % (starts, seconds, classiccriterion(values, labels), gm.score(data) * data.shape[0], gm.n_iter_,
                 adjusted_rand_score(blobs, labels)))
    sys.stdout.flush()


def main(argv):
    kmeansstarts = (10,)
    args = []
    for a in argv[1:]:
        if a.startswith("--kmeans-starts="):
            kmeansstarts = tuple(int(v) for v in a.split("=", 1)[1].split(",") if v)
        else:
            args.append(a)
    if not args or not kmeansstarts or min(kmeansstarts) < 1:
        print(__doc__)
        return 2
    folder = args[0]
    files = args[1:] or DEFAULT_FILES
    for name in files:
        path = name if os.path.isabs(name) or os.path.exists(name) else os.path.join(folder, name)
        if threadpool_limits:
            with threadpool_limits(limits=1):
                run(path, kmeansstarts)
        else:
            run(path, kmeansstarts)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
