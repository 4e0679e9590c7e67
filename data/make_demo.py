#!/usr/bin/env python3
"""Writes data/demo.csv: a synthetic expression dataset with a known cluster
structure, for the demonstration run.

600 genes x 12 experiments (a time course).  Every gene follows one of six
profile shapes (early rise, late rise, transient peak, fall, oscillation,
recovery), scaled and shifted a little per gene, with Gaussian noise on top.
The values are positive expression ratios around 1, so the data can also be
read with a log transform.  The generator is fixed-seeded: the same file comes
out every time.

It also writes data/demo_classes.csv for the class-marker analysis: 400
genes x 24 samples of three tissues, each sample name carrying its class
before a '|' (Liver|L1 ...).  60 genes per tissue read about four times
higher in it; the other genes are noise.  Intensities lie between about 50
and 8000, so the class-marker filter's defaults keep most genes.

With --project WRITER (the built zm_make_demo_project) it then writes the
class-marker demonstration project data/demo_classes.zmp from the classed
dataset, through the program's own project writer.

Usage: python3 data/make_demo.py [--project WRITER] [output path [classed output path]]
"""
import math
import os
import random
import subprocess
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


CLASSES = [("Liver", "L"), ("Kidney", "K"), ("Brain", "B")]
SAMPLES_PER_CLASS = 8
MARKERS_PER_CLASS = 60
CLASSED_GENES = 400


def write_classed(out):
    """The classed dataset for the class-marker analysis."""
    rng = random.Random(SEED + 1)
    samples = []
    for c, (name, prefix) in enumerate(CLASSES):
        for k in range(SAMPLES_PER_CLASS):
            samples.append((c, "%s|%s%d" % (name, prefix, k + 1)))
    rows = []
    for g in range(CLASSED_GENES):
        owner = g // MARKERS_PER_CLASS
        base = rng.uniform(5.5, 7.0)
        values = []
        for c, _ in samples:
            log = base + rng.gauss(0.0, 0.35)
            if owner == c:
                log += math.log(4.0)
            values.append(math.exp(log))
        kind = CLASSES[owner][0] + " marker" if owner < len(CLASSES) else "background"
        rows.append(("T%03d" % (g + 1), "%s gene %d" % (kind, g + 1), values))
    rng.shuffle(rows)
    tmp = out + ".tmp"
    with open(tmp, "w", newline="\n") as f:
        f.write("Gene,Description," + ",".join(name for _, name in samples) + "\n")
        for gene, desc, values in rows:
            f.write("%s,%s,%s\n" % (gene, desc, ",".join("%.2f" % v for v in values)))
    os.replace(tmp, out)
    print("wrote %s: %d genes x %d samples in %d classes" % (out, len(rows), len(samples), len(CLASSES)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    writer = None
    if len(args) >= 2 and args[0] == "--project":
        writer = args[1]
        args = args[2:]
    out = args[0] if len(args) > 0 else os.path.join(here, "demo.csv")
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
    classed = args[1] if len(args) > 1 else os.path.join(os.path.dirname(os.path.abspath(out)), "demo_classes.csv")
    write_classed(classed)
    if writer:
        project = os.path.splitext(classed)[0] + ".zmp"
        # The writer keeps the user's settings out of the project.
        env = dict(os.environ, XDG_CONFIG_HOME="/dev/null/none", XDG_DATA_HOME="/dev/null/none")
        subprocess.run([writer, classed, project], check=True, env=env)


if __name__ == "__main__":
    main()
