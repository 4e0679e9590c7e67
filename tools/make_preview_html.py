#!/usr/bin/env python3
"""Makes the shipped content of the web-site preview folder: the pictures
and help pages the published pages refer to, and the pictures of the 3D
page.  Usage: make_preview_html.py <output folder>  (Debian: python3-pil)."""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

PURPLE = (0x33, 0x00, 0x66)


def font(size):
    for path in ("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                 "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def centred(draw, box, text, size, fill):
    f = font(size)
    left, top, right, bottom = draw.textbbox((0, 0), text, font=f)
    x = box[0] + (box[2] - box[0] - (right - left)) // 2 - left
    y = box[1] + (box[3] - box[1] - (bottom - top)) // 2 - top
    draw.text((x, y), text, font=f, fill=fill)


def background(path):
    image = Image.new("RGB", (64, 64), (250, 249, 253))
    draw = ImageDraw.Draw(image)
    for k in range(0, 64, 8):
        draw.line((k, 0, k, 63), fill=(244, 242, 250))
        draw.line((0, k, 63, k), fill=(244, 242, 250))
    image.save(path)


def button(path, label, pressed):
    face = (0xFF, 0xE7, 0x63) if pressed else (0xE8, 0xE4, 0xF4)
    image = Image.new("RGB", (98, 22), face)
    draw = ImageDraw.Draw(image)
    light, dark = ((120, 100, 40), (255, 255, 255)) if pressed else ((255, 255, 255), (120, 110, 150))
    draw.line((0, 0, 97, 0), fill=light)
    draw.line((0, 0, 0, 21), fill=light)
    draw.line((0, 21, 97, 21), fill=dark)
    draw.line((97, 0, 97, 21), fill=dark)
    centred(draw, (0, 0, 98, 22), label, 11, PURPLE)
    image.save(path)


def logo(path):
    image = Image.new("RGB", (48, 48), PURPLE)
    draw = ImageDraw.Draw(image)
    draw.ellipse((3, 3, 44, 44), outline=(0xFF, 0xE7, 0x63), width=3)
    centred(draw, (0, 0, 48, 48), "ZM", 17, (255, 255, 255))
    image.save(path)


def viewerpanel(path):
    image = Image.new("RGB", (159, 80), (0xFF, 0xFF, 0x99))
    draw = ImageDraw.Draw(image)
    # A wire cube: the 3D page's subject.
    front = [(20, 28), (60, 28), (60, 68), (20, 68)]
    back = [(x + 16, y - 16) for x, y in front]
    for a, b in ((front, front), (back, back)):
        draw.polygon(a, outline=PURPLE)
    for p, q in zip(front, back):
        draw.line(p + q, fill=PURPLE)
    centred(draw, (80, 20, 159, 60), "3D view", 14, PURPLE)
    image.save(path)


HELP = """<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<html>
<head>
<title>{title}</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
</head>
<body bgcolor="#FFFFFF" background="background.gif">
<h2>{title}</h2>
{body}
<p><a href="../index.html">Back to the clusters</a></p>
</body>
</html>
"""

INDEX_HELP = """<p>This site shows one clustering of gene-expression profiles.</p>
<ul>
<li>The table lists every cluster with its size and colour; <b>View</b> opens the page of its genes.</li>
<li>Genes that belong to no cluster are listed as <b>Unclassified</b>.</li>
<li>The small pictures, when present, show each cluster's mean profile; a click opens its page.</li>
<li>The last table names the settings of the clustering run.</li>
</ul>"""

CLUSTER_HELP = """<p>This page lists the genes of one cluster.</p>
<ul>
<li><b>In</b>: the gene's distance to its own cluster (for a Gaussian model, its probability there).</li>
<li><b>Out</b>: the same for the closest other cluster.</li>
<li><b>Fit</b>: how much better the gene fits its own cluster than the closest one, in percent,
from red (barely) to green (clearly).</li>
<li><b>Closest</b>: the closest other cluster, in its colour.</li>
</ul>"""


def main():
    out = sys.argv[1]
    images = os.path.join(out, "Images")
    viewer = os.path.join(out, "Java Classes", "ZMJava3DViewer")
    for folder in (images, viewer):
        os.makedirs(folder, exist_ok=True)
    for folder in (images, viewer):
        background(os.path.join(folder, "background.gif"))
        logo(os.path.join(folder, "ZM5.gif"))
    viewerpanel(os.path.join(viewer, "KvLit.gif"))
    button(os.path.join(images, "ButBackUp.gif"), "Back to index", False)
    button(os.path.join(images, "ButBackDown.gif"), "Back to index", True)
    button(os.path.join(images, "ButHelpUp.gif"), "Help", False)
    button(os.path.join(images, "ButHelpDown.gif"), "Help", True)
    for name, title, body in (("IndexHelp.html", "Reading the clustering results", INDEX_HELP),
                              ("ClusterHelp.html", "Reading a cluster page", CLUSTER_HELP)):
        with open(os.path.join(images, name), "w", encoding="utf-8", newline="\r\n") as f:
            f.write(HELP.format(title=title, body=body))


if __name__ == "__main__":
    main()
