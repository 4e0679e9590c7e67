#!/usr/bin/env python3
"""Writes median_linkage.txt and correlation_pdist.txt beside this script.

Run with Debian's python3, python3-scipy and python3-fastcluster; the tests
read the committed files and run no Python.

median_linkage.txt: cases of complete random data, each
  case <leaves> <rows>
  <rows values of leaf 0> ... (one line per leaf)
  merge <a> <b> <d>      (one line per merge, scipy's cluster numbering,
                          d = the merge distance / sqrt(rows), the root mean
                          square distance of the two centroids)
  order <leaf> ...       (leaves in display order: at every node the child
                          whose leaves have the smaller mean input position
                          first)
Cases with a near-tie (two candidate distances within 1e-5 relative) at any
step are skipped, so float rounding cannot change the order.

correlation_pdist.txt: per case its leaves and the condensed
pdist(X, 'correlation') values.
"""
import os
import random

import fastcluster
import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import pdist

here = os.path.dirname(os.path.abspath(__file__))


def neartie(x):
    # Replays the median linkage and looks at the gap between the two
    # smallest candidate distances at every step.
    cents = {i: x[i].astype(np.float64) for i in range(len(x))}
    nxt = len(x)
    while len(cents) > 1:
        keys = sorted(cents)
        ds = []
        for i, a in enumerate(keys):
            for b in keys[i + 1:]:
                ds.append((np.sqrt(np.mean((cents[a] - cents[b]) ** 2)), a, b))
        ds.sort()
        if len(ds) > 1 and ds[1][0] - ds[0][0] <= 1e-5 * max(ds[0][0], 1e-12):
            return True
        _, a, b = ds[0]
        cents[nxt] = (cents.pop(a) + cents.pop(b)) * 0.5
        nxt += 1
    return False


def leaforder(z, n):
    children = {n + k: (int(z[k, 0]), int(z[k, 1])) for k in range(len(z))}

    def leaves(c):
        return [c] if c < n else leaves(children[c][0]) + leaves(children[c][1])

    def order(c):
        if c < n:
            return [c]
        l, r = children[c]
        if np.mean(leaves(l)) > np.mean(leaves(r)):
            l, r = r, l
        return order(l) + order(r)

    return order(n + len(z) - 1)


def main():
    rng = random.Random(28)
    out = []
    written = 0
    while written < 20:
        n = rng.randint(5, 60)
        rows = rng.randint(3, 200)
        x = np.array([[round(rng.uniform(-3, 3), 3) for _ in range(rows)] for _ in range(n)], dtype=np.float32)
        if neartie(x):
            continue
        z = linkage(x.astype(np.float64), "median")
        zf = fastcluster.linkage(x.astype(np.float64), method="median")
        assert np.array_equal(z[:, :2], zf[:, :2])
        out.append("case %d %d" % (n, rows))
        for leaf in x:
            out.append(" ".join("%.3f" % v for v in leaf))
        for k in range(len(z)):
            out.append("merge %d %d %.9g" % (int(z[k, 0]), int(z[k, 1]), z[k, 2] / np.sqrt(rows)))
        out.append("order " + " ".join(str(i) for i in leaforder(z, n)))
        written += 1
    with open(os.path.join(here, "median_linkage.txt"), "w") as f:
        f.write("\n".join(out) + "\n")

    out = []
    for _ in range(10):
        n = rng.randint(3, 12)
        rows = rng.randint(3, 50)
        x = np.array([[round(rng.uniform(-3, 3), 3) for _ in range(rows)] for _ in range(n)], dtype=np.float32)
        out.append("case %d %d" % (n, rows))
        for leaf in x:
            out.append(" ".join("%.3f" % v for v in leaf))
        out.append("pdist " + " ".join("%.9g" % v for v in pdist(x.astype(np.float64), "correlation")))
    with open(os.path.join(here, "correlation_pdist.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
