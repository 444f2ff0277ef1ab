#!/usr/bin/env python3
"""Parts to size, checked by cutting the sheet in simulation.

For each drawing the converter writes two programs in cut-ready order: one
without a kerf, whose closed contours are the drawn parts and holes, and one
with the kerf and lead-ins. Every jet-on stretch of the second program
(lead-ins and lead-outs included) is swept with a disc as wide as the kerf
(the shapely library), and what falls out of the sheet is compared with the
drawn parts as the torch can best make them: the parts closed by a disc of
half the kerf, so inner corners round to half the kerf and slots and holes
narrower than the kerf stay in. Where open chains are cut on their line,
their sweep is taken out of the parts first.
  - Every boundary of a part that falls out lies within TOLERANCE of the
    boundary expected, and back. The program without a kerf shows the
    outlines on its grid only, while the kerf was offset from them before
    rounding. Where a step of the grid moves the part expected by more
    than TOLERANCE (the filled end of a slot whose walls close in on the
    kerf's width very slowly), the part is held instead between the parts
    expected from the outlines moved a step of the grid in and out, each
    within TOLERANCE, and named.
  - Every pierce of a closed contour lies in the scrap, at least half the
    kerf plus half the lead-in from every part, or as far as a small hole
    allows (its point farthest from the edge).
Parts that lie closer to each other than the kerf cannot both come out to
size: they are left out of the comparison, as the conversion reports them.

Usage: kerf_sweep_check.py [--kerf K] [--lead-in L] [--fixtures] [--max-kb N]
                           [DIR...] -- CLI
DIR: folders of drawings (*.dxf); --fixtures adds drawings made here of
plates, brackets, flanges and nested parts; --max-kb leaves out drawings
larger than N KB (the sweep of a drawing of thousands of contours takes
minutes). CLI is kerflow-cli.
Exit status 0: all within; 1: a drawing is off; 77: skipped (no shapely or
ezdxf, or no drawing), with a notice.
"""
import glob
import math
import os
import subprocess
import sys
import tempfile
import warnings

from program_arcs import start_and_sweep

SKIPPED = 77
TOLERANCE = 0.05  # mm: the offsets are exact, the program rounds to 0.01
SAG = 0.002       # mm: the sagitta of the flattened arcs
CLOSED = 0.02     # mm: a contour that ends this close to its start is closed
SMALL_FACE = 0.01  # mm2: a face an outline parts off by crossing itself
GRID = 0.01       # mm: the rounded outlines lie this close to the exact ones


def notice(text):
    print("notice: " + text)
    sys.exit(SKIPPED)


try:
    warnings.simplefilter("ignore")  # shapely 1.8 warns of its 2.0 API
    from shapely.geometry import LineString, Point, Polygon, box
    from shapely.ops import polygonize, polylabel, unary_union
    from shapely.strtree import STRtree
except ImportError:
    notice("python3-shapely is not installed: the sweep check is skipped")


# ----------------------------------------------------------------- program

def words(line):
    out = {}
    for w in line.split()[1:]:
        if w[0] in "GXYIJM" and len(w) > 1:
            out.setdefault(w[0], w[1:])
    return out


def arc_points(x0, y0, x1, y1, cx, cy, clockwise):
    r = math.hypot(x0 - cx, y0 - cy)
    a0, sweep = start_and_sweep(x0, y0, x1, y1, cx, cy, clockwise)
    step = 2 * math.acos(max(-1.0, 1 - SAG / r)) if r > SAG else math.pi / 2
    n = max(2, int(abs(sweep) / step) + 1)
    return [(cx + r * math.cos(a0 + sweep * k / n),
             cy + r * math.sin(a0 + sweep * k / n)) for k in range(1, n)] + \
        [(x1, y1)]


def jet_runs(text):
    """Each run of moves with the jet on, as a list of points; the first
    point is where the jet came on (the pierce)."""
    runs = []
    run = None
    x = y = 0.0
    motion = "0"
    for line in text.splitlines():
        w = words(line)
        m = w.get("M")
        if m in ("3", "03"):
            run = [(x, y)]
            runs.append(run)
        elif m in ("5", "05"):
            run = None
        g = w.get("G", motion)
        if g not in ("0", "00", "1", "01", "2", "02", "3", "03"):
            continue
        motion = g
        if "X" not in w and "Y" not in w:
            continue
        nx = float(w.get("X", x))
        ny = float(w.get("Y", y))
        if run is not None:
            if g in ("2", "02", "3", "03"):
                run.extend(arc_points(x, y, nx, ny, float(w["I"]),
                                      float(w["J"]), g in ("2", "02")))
            else:
                run.append((nx, ny))
        x, y = nx, ny
    return [r for r in runs if len(r) > 1]


def is_closed(run):
    return math.hypot(run[0][0] - run[-1][0], run[0][1] - run[-1][1]) <= CLOSED


def contours_of(run):
    """The closed contours and the open stretches a run cuts. The program
    goes on without a pierce where a contour starts at the point the one
    before it ended: an open chain that ends on a closed contour and that
    contour, begun there, are one run. So a run that does not end where it
    began ends with a closed contour when its last point comes up earlier
    (from there on), or begins with one when its first point comes up
    later; what is left is split the same way, and the rest is open."""
    if is_closed(run):
        return [run], []
    last = run.index(run[-1])
    if len(run) - 1 - last >= 3:
        closed, opens = contours_of(run[:last + 1])
        return closed + [run[last:]], opens
    first = len(run) - 1 - run[::-1].index(run[0])
    if first >= 3:
        closed, opens = contours_of(run[first:])
        return [run[:first + 1]] + closed, opens
    return [], [run]


def lead_in_of(run):
    """For a run that goes round a closed contour, the length of its
    lead-in: from the pierce to the point where the contour starts, which
    the run comes back to (both are the program's own points). None for a
    run that goes round no contour."""
    seen = {}
    for k, p in enumerate(run):
        seen.setdefault(p, []).append(k)
    length = 0.0
    for k, p in enumerate(run):
        if seen[p][-1] > k + 1:
            return length
        if k + 1 < len(run):
            q = run[k + 1]
            length += math.hypot(q[0] - p[0], q[1] - p[1])
    return None


# ------------------------------------------------------------------- parts

def drawn_parts(runs):
    """The parts of a program without kerf: its closed contours filled by
    their nesting (even depth a part, odd depth a hole); its open chains;
    the region of the outlines that cross others or themselves."""
    rings = []
    opens = []
    tangled = []
    for run in runs:
        closed, open_stretches = contours_of(run)
        opens += [LineString(o) for o in open_stretches]
        for contour in closed:
            if len(contour) < 4:
                continue
            outline = Polygon(contour)
            poly = outline.buffer(0)
            if not outline.is_valid:
                # An outline that crosses itself, parting faces that the
                # kerf cuts apart: as outlines that cross one another, it is
                # left out. Whiskers part no face, nor do loops of a fitted
                # curve too small to count.
                faces = list(polygonize(unary_union(LineString(contour))))
                areas = sorted(f.area for f in faces)
                if len(areas) > 1 and areas[-2] > SMALL_FACE:
                    tangled.append(unary_union(faces))
                    continue
            if not poly.is_empty and poly.area > 0:
                rings.append(poly)
    tree = STRtree(rings)
    # Outlines that cross one another make no parts a nesting can tell:
    # what they cover is left out of the comparison.
    for poly in rings:
        for other in tree.query(poly):
            if other is not poly and poly.exterior.crosses(other.exterior):
                tangled.append(poly)
                break
    depth = []
    for poly in rings:
        inside = poly.representative_point()
        depth.append(sum(1 for other in tree.query(inside)
                         if other.area > poly.area and
                         other.contains(inside)))
    levels = {}
    for poly, d in zip(rings, depth):
        levels.setdefault(d, []).append(poly)
    parts = []
    for d in sorted(levels):
        if d % 2 == 0:
            filled = unary_union(levels[d])
            holes = unary_union(levels.get(d + 1, []))
            parts.append(filled.difference(holes))
    return unary_union(parts), opens, unary_union(tangled)


def pieces(geometry):
    if geometry.is_empty:
        return []
    if geometry.geom_type == "Polygon":
        return [geometry]
    return [g for g in getattr(geometry, "geoms", []) if g.geom_type ==
            "Polygon"]


# ------------------------------------------------------------------- check

def swept(run, half):
    """What a disc of radius `half` sweeps along a run. A run that crosses
    itself thousands of times is swept in short stretches: the library's
    buffer of one such line takes minutes."""
    stretches = [LineString(run[i:i + 5]) for i in range(0, len(run) - 1, 4)]
    return unary_union([s.buffer(half, 32) for s in stretches])


def closed_by(parts, half, open_sweep):
    """The parts as a torch of radius `half` can best make them: closed by
    the disc, less what the cuts of open chains take."""
    made = parts.buffer(half, 32).buffer(-half, 32)
    return made if open_sweep.is_empty else made.difference(open_sweep)


def within_grid(got, want, parts, half, open_sweep, where):
    """Whether the part that fell out lies between the parts expected from
    the drawn outlines around `want` (inside `where`) moved a step of the
    grid in and out, each within TOLERANCE."""
    local = parts.intersection(where)
    smaller = closed_by(local.buffer(-GRID, 32), half, open_sweep)
    larger = closed_by(local.buffer(GRID, 32), half, open_sweep)
    return (larger.buffer(TOLERANCE, 32).contains(got) and
            got.contains(smaller.intersection(want).buffer(-TOLERANCE, 32)))


def convert(cli, drawing, extra, scratch):
    out = os.path.join(scratch, "program.iso")
    done = subprocess.run([cli, "convert", drawing, "--full-geometry",
                           "--cut-order", "-o", out] + extra,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode not in (0, 3) or not os.path.exists(out):
        return None
    with open(out, encoding="cp1251") as f:
        return f.read()


def check(cli, drawing, kerf, lead_in, scratch):
    """The worst distance of a part's boundary, the list of faults, and
    the parts held within the grid."""
    plain = convert(cli, drawing, [], scratch)
    cut = convert(cli, drawing, ["--kerf", str(kerf), "--lead-in",
                                 str(lead_in)], scratch)
    if plain is None or cut is None:
        return None, ["the conversion failed"], []
    half = kerf / 2
    parts, opens, tangled = drawn_parts(jet_runs(plain))
    runs = jet_runs(cut)
    if parts.is_empty or not runs:
        return 0.0, [], []
    # Each part is cut out of its own neighbourhood of the sheet: the whole
    # sheet at once takes too long on drawings of many contours.
    sweeps = [swept(r, half) for r in runs]
    sweep_index = STRtree(sweeps)
    open_sweep = unary_union([swept(list(o.coords), half) for o in opens])
    expected = closed_by(parts, half, open_sweep)
    # Parts closer to each other than the kerf come out as well as they can.
    drawn = pieces(parts)
    index = {id(p): i for i, p in enumerate(drawn)}
    drawn_index = STRtree(drawn)
    crowded = set()
    for i, a in enumerate(drawn):
        for b in drawn_index.query(a.buffer(kerf)):
            j = index[id(b)]
            if j != i and a.distance(b) < kerf:
                crowded.update((i, j))
    spared = unary_union([drawn[i].buffer(kerf) for i in crowded] +
                         [tangled.buffer(kerf)])
    faults = []
    gridded = []
    worst = 0.0
    for want in pieces(expected):
        if want.area < 1e-6 or (not spared.is_empty and
                                want.intersects(spared)):
            continue
        where = box(*want.buffer(kerf + 1).bounds)
        fallen = where.difference(unary_union(sweep_index.query(where)))
        got = [p for p in pieces(fallen) if p.intersects(want) and
               p.intersection(want).area > 0.5 * p.area]
        spot = want.representative_point().coords[0]
        if not got or any(p.intersects(where.exterior) for p in got):
            faults.append("a part near (%.2f, %.2f) does not fall out" % spot)
            continue
        fell = unary_union(got)
        d = fell.boundary.hausdorff_distance(want.boundary)
        if d <= TOLERANCE:
            worst = max(worst, d)
        elif within_grid(fell, want, parts, half, open_sweep, where):
            gridded.append("a part near (%.2f, %.2f) is off by %.3f mm, "
                           "within a step of the grid" % (spot + (d,)))
        else:
            faults.append("a part near (%.2f, %.2f) is off by %.3f mm" %
                          (spot + (d,)))
    # Pierces of closed contours: in the scrap, clear of every part.
    near_open = (open_sweep.buffer(half + lead_in / 2)
                 if not open_sweep.is_empty else None)
    for run in runs:
        lead = lead_in_of(run)
        if lead is None:
            continue
        # A shorter lead-in where the set one does not fit: its pierce keeps
        # half the kerf and half that lead-in from every part.
        reach = half + min(lead, lead_in) / 2
        pierce = Point(run[0])
        if near_open is not None and near_open.contains(pierce):
            continue
        if not spared.is_empty and spared.contains(pierce):
            continue
        around = drawn_index.query(pierce.buffer(reach))
        if any(p.buffer(-1e-6).contains(pierce) for p in around):
            faults.append("a pierce at (%.2f, %.2f) lies in a part" %
                          run[0])
            continue
        room = reach
        for p in around:
            for ring in p.interiors:
                hole = Polygon(ring)
                if not hole.contains(pierce):
                    continue
                # The scrap of the hole: parts that lie in it stay out.
                for scrap in pieces(hole.difference(parts)):
                    if scrap.contains(pierce):
                        room = min(reach, scrap.boundary.distance(
                            polylabel(scrap, 0.01)))
        clear = min([p.exterior.distance(pierce) for p in around] +
                    [Polygon(r).exterior.distance(pierce) for p in around
                     for r in p.interiors] + [reach])
        if clear < room - TOLERANCE:
            faults.append("a pierce at (%.2f, %.2f) is %.3f mm from a part"
                          % (run[0] + (clear,)))
    return worst, faults, gridded


# --------------------------------------------------------------- fixtures

def write_fixtures(folder):
    """Plates, a bracket, a flange and nested parts, each with what the
    torch can and cannot make."""
    try:
        import ezdxf
    except ImportError:
        return []
    made = []

    def save(name, draw):
        doc = ezdxf.new("R2000")
        draw(doc.modelspace())
        path = os.path.join(folder, name + ".dxf")
        doc.saveas(path)
        made.append(path)

    def rect(msp, x, y, w, h):
        msp.add_lwpolyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)],
                           close=True)

    def plate(msp):  # holes round and square, a slot too narrow, a tiny hole
        rect(msp, 0, 0, 120, 80)
        msp.add_circle((20, 20), 6)
        msp.add_circle((100, 60), 0.6)
        rect(msp, 60, 30, 20, 20)
        rect(msp, 30, 50, 20, 1.0)
    save("plate", plate)

    def bracket(msp):  # an L with a fillet smaller than half the kerf
        msp.add_lwpolyline([(0, 0, 0), (80, 0, 0), (80, 20, 0),
                            (20.5, 20, -math.tan(math.pi / 8)),
                            (20, 20.5, 0), (20, 70, 0), (0, 70, 0)],
                           format="xyb", close=True)
        msp.add_circle((10, 60), 4)
    save("bracket", bracket)

    def flange(msp):  # bolt holes on a circle, arcs in a polyline
        msp.add_circle((0, 0), 60)
        msp.add_circle((0, 0), 25)
        for k in range(8):
            a = 2 * math.pi * k / 8
            msp.add_circle((45 * math.cos(a), 45 * math.sin(a)), 5)
        msp.add_lwpolyline([(-8, 70), (8, 70, 0, 0, 1), (8, 90), (-8, 90, 0,
                            0, 1)], format="xyseb", close=True)
    save("flange", flange)

    def nested(msp):  # a part in a hole in a part, and two parts 2 mm apart
        rect(msp, 0, 0, 100, 100)
        rect(msp, 20, 20, 60, 60)
        rect(msp, 35, 35, 30, 30)
        msp.add_circle((50, 50), 5)
        rect(msp, 110, 0, 30, 30)
        rect(msp, 142, 0, 30, 30)
    save("nested", nested)

    def marked(msp):  # a line across a hole between two of its corners
        rect(msp, 0, 0, 80, 60)
        msp.add_line((20, 30), (50, 30))
        msp.add_lwpolyline([(20, 20), (50, 20), (50, 30), (50, 40), (20, 40),
                            (20, 30)], close=True)
    save("marked", marked)

    def crossed(msp):  # an outline that crosses itself, on from a line
        msp.add_lwpolyline([(10, 10), (30, 10), (70, 10), (70, 40), (50, 40),
                            (50, 0), (60, 0), (60, 20), (30, 20), (30, 10)])
    save("crossed", crossed)

    def tapered(msp):  # a notch that narrows to the kerf between grid steps
        msp.add_lwpolyline([(0, 0), (60, 0), (60, 30), (31.514, 30),
                            (31.474, 10), (30.016, 10), (29.976, 30),
                            (0, 30)], close=True)
    save("tapered", tapered)
    return made


def main():
    args = sys.argv[1:]
    if "--" not in args:
        print(__doc__)
        return 2
    split = args.index("--")
    options, cli = args[:split], args[split + 1]
    kerf, lead_in, fixtures, folders = 1.5, 3.0, False, []
    max_bytes = None
    i = 0
    while i < len(options):
        if options[i] == "--kerf":
            kerf = float(options[i + 1])
            i += 1
        elif options[i] == "--lead-in":
            lead_in = float(options[i + 1])
            i += 1
        elif options[i] == "--fixtures":
            fixtures = True
        elif options[i] == "--max-kb":
            max_bytes = 1024 * int(options[i + 1])
            i += 1
        else:
            folders.append(options[i])
        i += 1
    with tempfile.TemporaryDirectory() as scratch:
        drawings = write_fixtures(scratch) if fixtures else []
        for folder in folders:
            drawings += sorted(
                d for d in glob.glob(os.path.join(folder, "*.dxf")) +
                glob.glob(os.path.join(folder, "*.DXF"))
                if max_bytes is None or os.path.getsize(d) <= max_bytes)
        if not drawings:
            notice("no drawing to check")
        failed = 0
        for drawing in drawings:
            worst, faults, gridded = check(cli, drawing, kerf, lead_in,
                                           scratch)
            name = os.path.basename(drawing)
            shown = "-" if worst is None else "%.3f" % worst
            print("%-60s worst %s mm%s" % (name, shown,
                                           "" if not faults else " FAILED"),
                  flush=True)
            for fault in faults[:10] + gridded[:10]:
                print("    " + fault)
            failed += 1 if faults else 0
        print("%d of %d drawings off" % (failed, len(drawings)))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
