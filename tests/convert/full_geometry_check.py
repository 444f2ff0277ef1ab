#!/usr/bin/env python3
"""Cross-check of the full-geometry conversion against an independent
reading of the same drawings (the ezdxf library).

For each drawing the converter writes its program; this script reads the
drawing with ezdxf, flattens its cuttable geometry (block references
expanded, splines and ellipses evaluated by ezdxf) and checks that
  - every point of every cut of the program lies within TOLERANCE of the
    drawing's geometry, and
  - every point of the drawing's cuttable geometry lies within TOLERANCE
    of a cut (nothing was left out).
It prints the worst distance of each drawing both ways.

Usage: full_geometry_check.py [--generated] CORPUS_DIR CONVERTER [ARG...]
The converter is run as CONVERTER ARG... DRAWING and writes the program
(idle speed 6000, working speed 600) on standard output. --generated adds
two small drawings of the benchmark's generator (splines, ellipses, nested,
mirrored and arrayed block references) to the corpus's.
Exit status 0: all within; 1: a drawing is off; 77: skipped (no ezdxf or
no corpus), with a notice.
"""
import math
import os
import subprocess
import sys
import tempfile

from program_arcs import start_and_sweep

SKIPPED = 77
TOLERANCE = 0.05  # mm: 0.02 of approximation and the 0.01 rounding
FLAT = 0.001      # mm: the sagitta of the flattened reference geometry
STEP = 0.25       # mm: the spacing of the sampled points
CELL = 0.5        # mm: the grid of the nearest-segment search
REACH = 1.0       # mm: distances beyond this are reported as "> 1"
IDLE_FEED = "F6000"
WORK_FEED = "F600"


def notice(text):
    print("notice: " + text)
    sys.exit(SKIPPED)


try:
    import ezdxf
    from ezdxf import recover
    from ezdxf.math import Vec3
    from ezdxf.path import Path
    from ezdxf.path import tools as path_tools
    from ezdxf.path import make_path
except ImportError:
    notice("python3-ezdxf is not installed: the cross-check is skipped")


# ---------------------------------------------------------------- geometry

def chain(points):
    """Segments between consecutive points, in the XY plane."""
    out = []
    prev = None
    for p in points:
        q = (p[0], p[1])
        if prev is not None:
            out.append((prev[0], prev[1], q[0], q[1]))
        prev = q
    if len(out) == 0 and prev is not None:
        out.append((prev[0], prev[1], prev[0], prev[1]))
    return out


def polyline_segments(e):
    if e.is_polygon_mesh or e.is_poly_face_mesh:
        return []
    vertices = [v for v in e.vertices if not (v.dxf.flags & 16)]
    if not vertices:
        return []
    if e.is_3d_polyline:
        pts = [v.dxf.location for v in vertices]
        if e.is_closed:
            pts.append(pts[0])
        return chain(pts)
    path = Path()
    elevation = Vec3(e.dxf.elevation).z if e.dxf.hasattr("elevation") else 0
    path_tools.add_2d_polyline(path, [v.format("xyb") for v in vertices],
                               close=e.is_closed, ocs=e.ocs(),
                               elevation=elevation)
    return chain(path.flattening(FLAT))


def entity_segments(e, depth=0):
    kind = e.dxftype()
    if kind == "INSERT":
        if depth > 32:
            return []
        out = []
        cells = e.multi_insert() if e.mcount > 1 else [e]
        for cell in cells:
            for sub in cell.virtual_entities():
                out.extend(entity_segments(sub, depth + 1))
        return out
    if kind == "LINE":
        return chain([e.dxf.start, e.dxf.end])
    if kind in ("ARC", "CIRCLE", "ELLIPSE"):
        if kind == "ARC" and e.dxf.start_angle == e.dxf.end_angle:
            return []
        try:
            return chain(e.flattening(FLAT))
        except ZeroDivisionError:
            if kind != "ELLIPSE":
                raise
            # ezdxf's subdivision fails where an ellipse's ends meet, as
            # they do when a full ellipse in a block reference comes back
            # with an end parameter of almost 0 instead of 2 pi: sample it
            # evenly, once round, finely enough for its size.
            tool = e.construction_tool()
            start = tool.start_param
            span = (tool.end_param - start) % (2 * math.pi)
            if span < 1e-9:
                span = 2 * math.pi
            count = max(64, int(span * tool.major_axis.magnitude / 0.05))
            return chain(tool.vertices(
                start + span * i / count for i in range(count + 1)))
    if kind == "SPLINE":
        return chain(e.construction_tool().flattening(FLAT, segments=8))
    if kind == "LWPOLYLINE":
        return chain(make_path(e).flattening(FLAT))
    if kind == "POLYLINE":
        return polyline_segments(e)
    return []


def drawing_segments(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
    # Entities with extension dictionaries cannot be copied by ezdxf, and a
    # block reference would expand into nothing: they are not needed here.
    for block in doc.blocks:
        for e in block:
            if e.has_extension_dict:
                e.discard_extension_dict()
    out = []
    layouts = [doc.modelspace()]
    try:
        layouts.append(doc.layouts.active_layout())
    except Exception:
        pass
    for layout in layouts:
        for e in layout:
            out.extend(entity_segments(e))
    return out


# ----------------------------------------------------------------- program

def words(line):
    out = {}
    for w in line.split()[1:]:
        if w[0] in "GXYIJFMP" and len(w) > 1:
            out.setdefault(w[0], w[1:])
    return out


def program_cuts(text):
    """The working moves: ("L", x0, y0, x1, y1) and
    ("A", x0, y0, x1, y1, cx, cy, clockwise)."""
    cuts = []
    x = y = 0.0
    work = False
    for line in text.splitlines():
        w = words(line)
        g = w.get("G")
        if g not in ("1", "2", "3"):
            continue
        if "F" in w:
            work = "F" + w["F"] == WORK_FEED
        nx = float(w.get("X", x))
        ny = float(w.get("Y", y))
        if work:
            if g == "1":
                cuts.append(("L", x, y, nx, ny))
            else:
                cuts.append(("A", x, y, nx, ny, float(w["I"]), float(w["J"]),
                             g == "2"))
        x, y = nx, ny
    return cuts


def arc_points(cut, step):
    _, x0, y0, x1, y1, cx, cy, cw = cut
    r0 = math.hypot(x0 - cx, y0 - cy)
    r1 = math.hypot(x1 - cx, y1 - cy)
    a0, sweep = start_and_sweep(x0, y0, x1, y1, cx, cy, cw)
    n = max(2, int(abs(sweep) * max(r0, r1) / step) + 1)
    pts = []
    for k in range(n + 1):
        u = k / n
        r = r0 + (r1 - r0) * u
        a = a0 + sweep * u
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def cut_segments(cuts):
    out = []
    for c in cuts:
        if c[0] == "L":
            out.append(c[1:5])
        else:
            out.extend(chain(arc_points(c, 0.02)))
    return out


def line_points(seg, step):
    x0, y0, x1, y1 = seg
    n = max(1, int(math.hypot(x1 - x0, y1 - y0) / step) + 1)
    return [(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n)
            for k in range(n + 1)]


def cut_points(cuts):
    for c in cuts:
        yield from line_points(c[1:5], STEP) if c[0] == "L" else \
            arc_points(c, STEP)


# -------------------------------------------------------------- the search

class Grid:
    def __init__(self, segments):
        self.segments = segments
        self.cells = {}
        for index, (x0, y0, x1, y1) in enumerate(segments):
            length = math.hypot(x1 - x0, y1 - y0)
            n = max(1, int(length / (CELL / 4)) + 1)
            seen = set()
            for k in range(n + 1):
                u = k / n
                key = (math.floor((x0 + (x1 - x0) * u) / CELL),
                       math.floor((y0 + (y1 - y0) * u) / CELL))
                if key not in seen:
                    seen.add(key)
                    self.cells.setdefault(key, []).append(index)

    def distance(self, x, y, enough=0.0):
        """Distance to the nearest segment, or inf beyond REACH; any
        distance within `enough` is returned as soon as it is found."""
        cx = math.floor(x / CELL)
        cy = math.floor(y / CELL)
        rings = int(math.ceil(REACH / CELL)) + 1
        best2 = math.inf
        enough2 = enough * enough
        cells = self.cells
        segs = self.segments
        for ring in range(rings + 1):
            for ix in range(cx - ring, cx + ring + 1):
                edge = ix == cx - ring or ix == cx + ring
                for iy in ((range(cy - ring, cy + ring + 1)) if edge
                           else (cy - ring, cy + ring)):
                    for index in cells.get((ix, iy), ()):
                        x0, y0, x1, y1 = segs[index]
                        dx = x1 - x0
                        dy = y1 - y0
                        l2 = dx * dx + dy * dy
                        u = 0.0
                        if l2 > 0:
                            u = ((x - x0) * dx + (y - y0) * dy) / l2
                            u = 0.0 if u < 0 else 1.0 if u > 1 else u
                        ex = x - x0 - u * dx
                        ey = y - y0 - u * dy
                        d2 = ex * ex + ey * ey
                        if d2 < best2:
                            best2 = d2
                            if d2 <= enough2:
                                return math.sqrt(d2)
            # Anything in a farther ring is at least this far.
            if ring >= 1 and best2 <= ((ring - 1) * CELL) ** 2:
                break
        best = math.sqrt(best2)
        return best if best <= REACH else math.inf


def worst(points, grid):
    """The largest distance of the points from the grid's segments (a point
    nearer than the largest so far need not be measured exactly)."""
    result = 0.0
    where = None
    for (x, y) in points:
        d = grid.distance(x, y, result)
        if d > result:
            result, where = d, (x, y)
    return result, where


def show(d):
    return "> %g" % REACH if d == math.inf else "%.4f" % d


def main():
    args = sys.argv[1:]
    generated = args[:1] == ["--generated"]
    if generated:
        args = args[1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    corpus = args[0]
    converter = args[1:]
    if not os.path.isdir(corpus):
        notice("no drawing corpus at " + corpus + ": the cross-check is skipped")
    paths = sorted(os.path.join(corpus, n) for n in os.listdir(corpus)
                   if n.lower().endswith(".dxf"))
    with tempfile.TemporaryDirectory() as scratch:
        if generated:
            maker = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                 "..", "..", "bench", "make_curves_dxf.py")
            for seed in (1, 7):
                out = os.path.join(scratch, "generated_%d.dxf" % seed)
                subprocess.run([sys.executable, maker, out, "--size-mb", "0.3",
                                "--seed", str(seed)], check=True)
                paths.append(out)
        return check(paths, converter)


def check(paths, converter):
    failed = 0
    print("%-50s %10s %10s %8s" % ("drawing", "cut->dxf", "dxf->cut", "cuts"))
    for path in paths:
        name = os.path.basename(path)
        run = subprocess.run(converter + [path], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        if run.returncode != 0:
            print("%-50s conversion failed: %s" % (name, run.stderr.decode(
                "utf-8", "replace").strip()))
            failed += 1
            continue
        cuts = program_cuts(run.stdout.decode("cp1251"))
        reference = drawing_segments(path)
        off, off_at = worst(cut_points(cuts), Grid(reference)) \
            if reference else (math.inf if cuts else 0.0, None)
        cut_grid = Grid(cut_segments(cuts)) if cuts else None
        missed, missed_at = 0.0, None
        if reference:
            points = (p for s in reference for p in line_points(s, STEP))
            missed, missed_at = worst(points, cut_grid) if cut_grid else \
                (math.inf, reference[0][:2])
        bad = off > TOLERANCE or missed > TOLERANCE
        failed += bad
        note = ""
        if off > TOLERANCE:
            note += " cut off the drawing near (%.3f, %.3f)" % off_at
        if missed > TOLERANCE:
            note += " drawing not cut near (%.3f, %.3f)" % missed_at
        print("%-50s %10s %10s %8d%s" % (name, show(off), show(missed),
                                          len(cuts), note))
        sys.stdout.flush()
    print("%d drawings, %d off by more than %g mm" % (len(paths), failed,
                                                      TOLERANCE))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
