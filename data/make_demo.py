#!/usr/bin/env python3
"""Writes data/demo.csv: a synthetic expression dataset with a known cluster
structure, for the demonstration run.

600 genes x 12 experiments (a time course).  Every gene follows one of six
profile shapes (early rise, late rise, transient peak, fall, oscillation,
recovery), scaled and shifted a little per gene, with Gaussian noise on top.
The values are positive expression ratios around 1, so the data can also be
read with a log transform.  The generator is fixed-seeded: the same file comes
out every time.

Usage: python3 data/make_demo.py [output path]
"""
import math
import os
import random
import sys

GENES_PER_SHAPE = 100
TIMES = [0, 1, 2, 3, 4, 6, 8, 10, 12, 16, 20, 24]  # hours
SEED = 20240611


def shapes():
    """Six profile shapes over the time points, as log2 ratios."""
    def sigmoid(t, centre, width):
        return 1.0 / (1.0 + math.exp(-(t - centre) / width))

    return [
        ("early rise", [2.0 * sigmoid(t, 3, 1.0) for t in TIMES]),
        ("late rise", [2.0 * sigmoid(t, 14, 2.0) for t in TIMES]),
        ("transient peak", [2.2 * math.exp(-((t - 6) ** 2) / 8.0) for t in TIMES]),
        ("fall", [-2.0 * sigmoid(t, 5, 1.5) for t in TIMES]),
        ("oscillation", [1.5 * math.sin(2 * math.pi * t / 12.0) for t in TIMES]),
        ("dip and recovery", [-2.0 * math.exp(-((t - 8) ** 2) / 18.0) for t in TIMES]),
    ]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "demo.csv")
    rng = random.Random(SEED)
    rows = []
    for s, (name, profile) in enumerate(shapes()):
        for g in range(GENES_PER_SHAPE):
            scale = rng.uniform(0.7, 1.3)
            shift = rng.gauss(0.0, 0.15)
            values = []
            for v in profile:
                log2 = scale * v + shift + rng.gauss(0.0, 0.25)
                values.append(2.0 ** log2)
            gene = "G%d%03d" % (s + 1, g + 1)
            rows.append((gene, "%s gene %d" % (name, g + 1), values))
    # Genes of one shape should not sit together in the file.
    rng.shuffle(rows)
    tmp = out + ".tmp"
    with open(tmp, "w", newline="\n") as f:
        f.write("Time,Description," + ",".join("%dh" % t for t in TIMES) + "\n")
        for gene, desc, values in rows:
            f.write("%s,%s,%s\n" % (gene, desc, ",".join("%.4f" % v for v in values)))
    os.replace(tmp, out)
    print("wrote %s: %d genes x %d experiments" % (out, len(rows), len(TIMES)))


if __name__ == "__main__":
    main()
