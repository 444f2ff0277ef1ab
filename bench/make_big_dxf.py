#!/usr/bin/env python3
"""Writes a large drawing of realistic content for the conversion benchmark.

A sheet nested with parts: outer contours with straight and bulged spans
(rounded corners, arcs along the edges), circle holes, slots with semicircle
ends, and cut-outs drawn as LINE and ARC chains. The parts are written as
LWPOLYLINE entities, or, with --r12, as POLYLINE entities with VERTEX and
SEQEND, the way older CAD programs write them. The file has a HEADER,
TABLES and BLOCKS section like a drawing from a CAD program, CR LF line ends
and padded group codes. The same seed gives the same file.
"""
import argparse
import math
import random

CORNER = math.tan(math.radians(90) / 4)  # bulge of a 90 degree arc
RC = 10.0  # corner radius of the parts' outlines


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("out")
    ap.add_argument("--size-mb", type=float, default=50.0)
    ap.add_argument("--r12", action="store_true",
                    help="parts as POLYLINE/VERTEX/SEQEND instead of LWPOLYLINE")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--heavy-arcs", action="store_true",
                    help="larger holes and more rounded outlines: about 26 "
                         "chords per arc in the trace instead of 16")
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
        return "%.6f" % v

    def entity(name):
        nonlocal handle
        pair(0, name)
        pair(5, "%X" % handle)
        handle += 1
        if not args.r12:
            pair(100, "AcDbEntity")
        pair(8, "CUT")

    def circle(x, y, r):
        entity("CIRCLE")
        if not args.r12:
            pair(100, "AcDbCircle")
        pair(10, num(x)); pair(20, num(y)); pair(30, "0.0"); pair(40, num(r))

    def line(x1, y1, x2, y2):
        entity("LINE")
        if not args.r12:
            pair(100, "AcDbLine")
        pair(10, num(x1)); pair(20, num(y1)); pair(30, "0.0")
        pair(11, num(x2)); pair(21, num(y2)); pair(31, "0.0")

    def arc(x, y, r, a1, a2):
        entity("ARC")
        if not args.r12:
            pair(100, "AcDbCircle")
        pair(10, num(x)); pair(20, num(y)); pair(30, "0.0"); pair(40, num(r))
        if not args.r12:
            pair(100, "AcDbArc")
        pair(50, num(a1)); pair(51, num(a2))

    def polyline(vertices, closed):
        if args.r12:
            entity("POLYLINE")
            pair(66, "1"); pair(10, "0.0"); pair(20, "0.0"); pair(30, "0.0")
            pair(70, "1" if closed else "0")
            for x, y, b in vertices:
                entity("VERTEX")
                pair(10, num(x)); pair(20, num(y)); pair(30, "0.0")
                if b:
                    pair(42, repr(b))
            entity("SEQEND")
        else:
            entity("LWPOLYLINE")
            pair(100, "AcDbPolyline")
            pair(90, str(len(vertices))); pair(70, "1" if closed else "0")
            pair(43, "0.0")
            for x, y, b in vertices:
                pair(10, num(x)); pair(20, num(y))
                if b:
                    pair(42, repr(b))

    def notch_places(ox, w, n):
        return [ox + RC + (w - 2 * RC) * i / (n + 1) for i in range(1, n + 1)]

    def outline(ox, oy, w, h, notches):
        # The outer contour: rounded corners, the notches along the bottom
        # edge, an arc on the top edge.
        verts = [(ox + RC, oy, 0)] + notches
        verts.append((ox + w - RC, oy, CORNER))
        verts.append((ox + w, oy + RC, 0))
        verts.append((ox + w, oy + h - RC, CORNER))
        verts.append((ox + w - RC, oy + h, 0))
        verts.append((ox + w * 0.6, oy + h, rnd.uniform(0.1, 0.6)))
        verts.append((ox + w * 0.4, oy + h, 0))
        verts.append((ox + RC, oy + h, CORNER))
        verts.append((ox, oy + h - RC, 0))
        verts.append((ox, oy + RC, CORNER))
        polyline(verts, True)

    def heavy_part(ox, oy, w, h):
        # Flange-like parts: several large holes, a cut-out of lines, and an
        # outline with many rounded notches.
        for _ in range(rnd.randint(2, 5)):
            r = rnd.choice([3.25, 4.0, 5.0, 6.35, 8.0, 12.5])
            circle(ox + rnd.uniform(r + 8, w - r - 8),
                   oy + rnd.uniform(r + 8, h - r - 8), r)
        if rnd.random() < 0.35:
            cx, cy = ox + w * 0.3, oy + h * 0.4
            cw, ch = w * 0.2, h * 0.15
            line(cx, cy, cx + cw, cy)
            line(cx + cw, cy, cx + cw, cy + ch)
            line(cx + cw, cy + ch, cx, cy + ch)
            line(cx, cy + ch, cx, cy)
        if rnd.random() < 0.2:
            arc(ox + w * 0.7, oy + h * 0.3, 6.0, 0.0, 180.0)
        n = rnd.randint(1, 3)
        notches = []
        for x in notch_places(ox, w, n):
            notches.append((x, oy, -1.0))
            notches.append((x + 12, oy, 0))
        outline(ox, oy, w, h, notches)

    def part(ox, oy, w, h):
        if args.heavy_arcs:
            heavy_part(ox, oy, w, h)
            return
        # Holes and slots first, the outer contour last.
        for _ in range(rnd.randint(2, 6)):
            r = rnd.choice([2.5, 3.25, 4.0, 5.5, 6.35, 8.0])
            circle(ox + rnd.uniform(r + 8, w - r - 8),
                   oy + rnd.uniform(r + 8, h - r - 8), r)
        sx, sy = ox + w * 0.3, oy + h * 0.45
        sl, sw = w * 0.25, 6.0
        polyline([(sx, sy, 0), (sx + sl, sy, 1.0), (sx + sl, sy + sw, 0),
                  (sx, sy + sw, 1.0)], True)
        # A cut-out of lines and arcs, chained end to start.
        cx, cy, cw, r = ox + w * 0.3, oy + h * 0.7, w * 0.3, 4.0
        line(cx, cy, cx + cw, cy)
        arc(cx + cw, cy + r, r, 270.0, 90.0)
        line(cx + cw, cy + 2 * r, cx, cy + 2 * r)
        arc(cx, cy + r, r, 90.0, 270.0)
        # The outer contour with notches.
        n = rnd.randint(1, 6)
        notches = []
        for x in notch_places(ox, w, n):
            notches.append((x, oy, 0))
            notches.append((x + 3, oy + 4, -0.2679491924311227))
            notches.append((x + 9, oy + 4, 0))
            notches.append((x + 12, oy, 0))
        outline(ox, oy, w, h, notches)

    pair(0, "SECTION"); pair(2, "HEADER")
    pair(9, "$ACADVER"); pair(1, "AC1009" if args.r12 else "AC1015")
    pair(9, "$INSUNITS"); pair(70, "4")
    pair(0, "ENDSEC")
    pair(0, "SECTION"); pair(2, "TABLES")
    pair(0, "TABLE"); pair(2, "LAYER"); pair(70, "1")
    pair(0, "LAYER"); pair(2, "CUT"); pair(70, "0"); pair(62, "1")
    pair(6, "CONTINUOUS")
    pair(0, "ENDTAB"); pair(0, "ENDSEC")
    pair(0, "SECTION"); pair(2, "BLOCKS"); pair(0, "ENDSEC")
    pair(0, "SECTION"); pair(2, "ENTITIES")
    sheet_w, sheet_h = 3000.0, 1500.0
    sheet = 0
    while size < limit:
        y = 0.0
        while y < sheet_h and size < limit:
            x = 0.0
            row_h = rnd.uniform(60, 180)
            while x < sheet_w and size < limit:
                w = rnd.uniform(80, 300)
                part(sheet * 3100.0 + x, y, w, row_h)
                x += w + 8
            y += row_h + 8
        sheet += 1
    pair(0, "ENDSEC")
    pair(0, "EOF")
    with open(args.out, "w", encoding="ascii", newline="") as f:
        f.write("".join(chunks))


if __name__ == "__main__":
    main()
