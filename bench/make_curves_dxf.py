#!/usr/bin/env python3
"""Writes a large drawing made mostly of splines and block references, for
the benchmark of the full-geometry conversion.

A sheet of parts whose outlines are closed chains of short cubic splines
(some of them rational), as CAD programs trace curved parts, with elliptic
and circular holes. One part in ten is a block reference instead: single
ones (turned, scaled, mirrored), arrays (MINSERT) and a block nested in a
block. The file has HEADER, TABLES, BLOCKS and ENTITIES sections, CR LF line
ends and padded group codes, and numbers of up to 15 significant digits.
The same seed gives the same file.
"""
import argparse
import math
import random


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("out")
    ap.add_argument("--size-mb", type=float, default=20.0)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rnd = random.Random(args.seed)
    limit = int(args.size_mb * 1024 * 1024)
    chunks = []
    size = 0
    handle = 0x100

    def emit(text):
        nonlocal size
        chunks.append(text)
        size += len(text)

    def pair(code, value):
        emit("%3d\r\n%s\r\n" % (code, value))

    def num(v):
        # As CAD programs write them: up to 15 significant digits.
        return "%.15g" % v

    def entity(name, subclass):
        nonlocal handle
        pair(0, name)
        pair(5, "%X" % handle)
        handle += 1
        pair(330, "1F")
        pair(100, "AcDbEntity")
        pair(8, "CUT")
        pair(100, subclass)

    def spline(points, rational, closed=False):
        n = len(points)
        knots = [0.0] * 4 + [float(i) for i in range(1, n - 3)] + \
            [float(n - 3)] * 4
        entity("SPLINE", "AcDbSpline")
        pair(210, "0.0"); pair(220, "0.0"); pair(230, "1.0")
        pair(70, str(8 + (1 if closed else 0) + (4 if rational else 0)))
        pair(71, "3"); pair(72, str(len(knots))); pair(73, str(n))
        pair(74, "0")
        pair(42, "0.0000000001"); pair(43, "0.0000000001")
        for k in knots:
            pair(40, num(k))
        if rational:
            for i in range(n):
                end = i == 0 or i == n - 1
                pair(41, num(1.0 if end else rnd.uniform(0.8, 1.25)))
        for x, y in points:
            pair(10, num(x)); pair(20, num(y)); pair(30, "0.0")

    def outline(cx, cy, radius):
        """A part's outline as CAD programs trace it: a closed chain of
        short cubic splines joined end to start, along a smooth lobed
        curve."""
        lobes = rnd.randint(2, 5)
        depth = rnd.uniform(0.05, 0.2)
        phase = rnd.uniform(0, 2 * math.pi)

        def at(a):
            r = radius * (1 + depth * math.cos(lobes * a + phase))
            return (cx + r * math.cos(a), cy + r * math.sin(a))

        pieces = rnd.randint(6, 12)
        for k in range(pieces):
            a0 = 2 * math.pi * k / pieces
            a1 = 2 * math.pi * (k + 1) / pieces
            count = rnd.randint(4, 6)
            points = [at(a0 + (a1 - a0) * i / (count - 1))
                      for i in range(count)]
            spline(points, rnd.random() < 0.2)

    def ellipse(cx, cy, a, ratio, angle):
        entity("ELLIPSE", "AcDbEllipse")
        pair(10, num(cx)); pair(20, num(cy)); pair(30, "0.0")
        pair(11, num(a * math.cos(angle))); pair(21, num(a * math.sin(angle)))
        pair(31, "0.0")
        pair(210, "0.0"); pair(220, "0.0"); pair(230, "1.0")
        pair(40, num(ratio)); pair(41, "0.0"); pair(42, num(2 * math.pi))

    def circle(cx, cy, r):
        entity("CIRCLE", "AcDbCircle")
        pair(10, num(cx)); pair(20, num(cy)); pair(30, "0.0"); pair(40, num(r))

    def insert(name, x, y, sx, sy, rot, cols=1, rows=1, dx=0, dy=0):
        entity("INSERT", "AcDbBlockReference")
        pair(2, name)
        pair(10, num(x)); pair(20, num(y)); pair(30, "0.0")
        pair(41, num(sx)); pair(42, num(sy)); pair(43, "1.0")
        pair(50, num(rot))
        if cols > 1 or rows > 1:
            pair(70, str(cols)); pair(71, str(rows))
            pair(44, num(dx)); pair(45, num(dy))

    def part(cx, cy, radius):
        outline(cx, cy, radius)
        if rnd.random() < 0.3:
            ellipse(cx, cy, radius * 0.3, rnd.uniform(0.3, 0.9),
                    rnd.uniform(0, math.pi))
        circle(cx + radius * 0.45, cy, radius * 0.08)

    pair(0, "SECTION"); pair(2, "HEADER")
    pair(9, "$ACADVER"); pair(1, "AC1018")
    pair(9, "$INSUNITS"); pair(70, "4")
    pair(0, "ENDSEC")
    pair(0, "SECTION"); pair(2, "TABLES")
    pair(0, "TABLE"); pair(2, "LAYER"); pair(70, "1")
    pair(0, "LAYER"); pair(2, "CUT"); pair(70, "0"); pair(62, "7")
    pair(6, "CONTINUOUS")
    pair(0, "ENDTAB"); pair(0, "ENDSEC")

    # Blocks: parts, and a group that nests two of them.
    pair(0, "SECTION"); pair(2, "BLOCKS")
    names = []
    for b in range(8):
        name = "PART%d" % b
        names.append(name)
        pair(0, "BLOCK"); pair(8, "0"); pair(2, name); pair(70, "0")
        pair(10, "0.0"); pair(20, "0.0"); pair(30, "0.0"); pair(3, name)
        part(0, 0, rnd.uniform(15, 40))
        pair(0, "ENDBLK"); pair(8, "0")
    pair(0, "BLOCK"); pair(8, "0"); pair(2, "GROUP"); pair(70, "0")
    pair(10, "0.0"); pair(20, "0.0"); pair(30, "0.0"); pair(3, "GROUP")
    insert("PART0", 0, 0, 1, 1, 0)
    insert("PART1", 100, 0, -1, 1, 30)
    pair(0, "ENDBLK"); pair(8, "0")
    names.append("GROUP")
    pair(0, "ENDSEC")

    pair(0, "SECTION"); pair(2, "ENTITIES")
    pitch = 120.0
    per_row = 100
    i = 0
    while size < limit - 64:
        x = (i % per_row) * pitch
        y = (i // per_row) * pitch
        choice = rnd.random()
        if choice < 0.90:
            part(x, y, rnd.uniform(15, 50))
        elif choice < 0.99:
            s = rnd.choice([1.0, 1.0, 0.5, 2.0])
            insert(rnd.choice(names), x, y, s * rnd.choice([1, -1]), s,
                   rnd.uniform(0, 360))
        else:
            insert(rnd.choice(names[:-1]), x, y, 1, 1, 0, 3, 2, 100, 100)
        i += 1
    pair(0, "ENDSEC")
    pair(0, "EOF")
    with open(args.out, "w", newline="") as f:
        f.write("".join(chunks))


if __name__ == "__main__":
    main()
