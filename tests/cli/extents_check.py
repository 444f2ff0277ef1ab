#!/usr/bin/env python3
"""Cross-check of the part's extents against a reading of our own.

Every drawing of the corpus is converted by the command-line tool (the
standard conversion and the full geometry); each program is then traced by
the tool (`trace --json`) under three settings (working speed 600, working
speed 700, idle moves shown) and its extents are compared, exactly, with
the extents this script computes from the program text alone:

  - A move is measured when the jet is on, or when idle moves are shown.
    Before the program's first jet word (M3, M03, M5 or M05) a move is
    measured too when its feed lies within 1 mm/min of the working speed.
  - A measured straight move takes in its start and its end point.
  - A measured arc takes in its start and end point and each point of its
    circle at 0, 90, 180 and 270 degrees that its sweep passes: the centre
    plus or minus the radius, the radius measured at the end point.
  - Nothing else takes anything in.

The program's words are read as the controller's interpreter reads them:
plain substring tests, each number after the first occurrence of its
letter. The size label is checked against the extents as well.

Usage: extents_check.py CORPUS_DIR KERFLOW_CLI
Exit status 0: all agree; 1: a program differs; 77: skipped (no corpus),
with a notice.
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

SKIPPED = 77
PI = 3.141592653589793
TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
THREE_HALF_PI = 4.71238898038469
NUMBER_CHARS = b"+-.0123456789"
VALID_NUMBER = re.compile(rb"[+-]?(\d+\.?\d*|\.\d+)\Z")

SETTINGS = [
    ("working speed 600", ["--work", "600"], 600.0, False),
    ("working speed 700", ["--work", "700"], 700.0, False),
    ("idle moves shown", ["--work", "600", "--idle-shown"], 600.0, True),
]
CONVERSIONS = [
    ("standard", []),
    ("full geometry", ["--full-geometry"]),
]


def number_after(line, letter):
    """The number after the first occurrence of `letter`, or None when the
    letter is absent; a malformed number reads as 0."""
    at = line.find(letter)
    if at < 0:
        return None
    end = at + 1
    while end < len(line) and line[end] in NUMBER_CHARS:
        end += 1
    text = line[at + 1:end]
    if not VALID_NUMBER.match(text):
        return 0.0
    return float(text)


def vector_angle(x, y):
    r = math.sqrt(x * x + y * y)
    if r <= 0.001:
        return 0.0
    if abs(x) <= 0.001:
        return HALF_PI if y > 0 else THREE_HALF_PI
    if abs(y) <= 0.001:
        return 0.0 if x >= 0 else PI
    a = math.atan(abs(y) / abs(x))
    if x > 0 and y > 0:
        return a
    if x < 0 and y > 0:
        return PI - a
    if x < 0 and y < 0:
        return PI + a
    return TWO_PI - a


class Box:
    def __init__(self):
        self.min_x = self.min_y = math.inf
        self.max_x = self.max_y = -math.inf
        self.any = False

    def take(self, x, y):
        self.min_x = min(self.min_x, x)
        self.min_y = min(self.min_y, y)
        self.max_x = max(self.max_x, x)
        self.max_y = max(self.max_y, y)
        self.any = True


def arc_points(motion, x0, y0, x1, y1, cx, cy, radius):
    """The start, the end and the quarter points the arc passes."""
    points = [(x0, y0), (x1, y1)]
    if not math.isfinite(radius):
        return points
    a0 = vector_angle(x0 - cx, y0 - cy)
    a1 = vector_angle(x1 - cx, y1 - cy)
    if abs(a0 - a1) < 1e-5:
        sweep = TWO_PI
    else:
        sweep = (a1 - a0) if motion == 3 else (a0 - a1)
        if sweep < 0:
            sweep += TWO_PI
    quarters = [(0.0, cx + radius, cy), (HALF_PI, cx, cy + radius),
                (PI, cx - radius, cy), (THREE_HALF_PI, cx, cy - radius)]
    for angle, x, y in quarters:
        travel = (angle - a0) if motion == 3 else (a0 - angle)
        if travel < 0:
            travel += TWO_PI
        if travel <= sweep:
            points.append((x, y))
    return points


def program_extents(lines, work_speed, show_idle):
    box = Box()
    absolute = True
    jet_on = False
    jet_word_seen = False
    feed = work_speed
    motion = 1
    cur_x = cur_y = 0.0
    centre_x = centre_y = 0.0
    for line in lines:
        if b"M2" in line or b"M02" in line or b"M30" in line:
            break
        if b"G90" in line:
            absolute = True
        if b"G91" in line:
            absolute = False
        if b"M3" in line or b"M03" in line:
            jet_on = True
            jet_word_seen = True
        if b"M5" in line or b"M05" in line:
            jet_on = False
            jet_word_seen = True
        f = number_after(line, b"F")
        if f is not None:
            feed = f
        x = number_after(line, b"X")
        y = number_after(line, b"Y")
        if x is None and y is None:
            continue
        target_x = cur_x if x is None else (x if absolute else cur_x + x)
        target_y = cur_y if y is None else (y if absolute else cur_y + y)
        if b"G1" in line or b"G01" in line:
            motion = 1
        if b"G2" in line or b"G02" in line:
            motion = 2
        if b"G3" in line or b"G03" in line:
            motion = 3
        measured = (show_idle or jet_on or
                    (not jet_word_seen and abs(feed - work_speed) < 1))
        if motion == 1:
            if measured:
                box.take(cur_x, cur_y)
                box.take(target_x, target_y)
        else:
            i = number_after(line, b"I")
            j = number_after(line, b"J")
            if absolute:
                if i is not None:
                    centre_x = i
                if j is not None:
                    centre_y = j
            else:
                centre_x = cur_x + (i or 0.0)
                centre_y = cur_y + (j or 0.0)
            dx = target_x - centre_x
            dy = target_y - centre_y
            radius = math.sqrt(dx * dx + dy * dy)
            if measured:
                for px, py in arc_points(motion, cur_x, cur_y, target_x,
                                         target_y, centre_x, centre_y,
                                         radius):
                    box.take(px, py)
            motion = 1
        cur_x, cur_y = target_x, target_y
    return box


def whole(value):
    """"%1.0f" of a size: halves away from zero."""
    return str(int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1))


def size_label(box):
    if not box.any:
        return "Размеры детали не определены"
    return "Размеры детали в мм : %s x %s" % (whole(box.max_x - box.min_x),
                                              whole(box.max_y - box.min_y))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    corpus, cli = sys.argv[1], sys.argv[2]
    if not os.path.isdir(corpus):
        print("notice: no drawing corpus at " + corpus + "; skipped")
        return SKIPPED
    drawings = sorted(name for name in os.listdir(corpus)
                      if name.lower().endswith(".dxf"))
    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory() as scratch:
        program = os.path.join(scratch, "part.iso")
        for name in drawings:
            for conversion, options in CONVERSIONS:
                if os.path.exists(program):
                    os.remove(program)
                subprocess.run([cli, "convert", os.path.join(corpus, name),
                                "-o", program] + options,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                if not os.path.exists(program):
                    continue  # a drawing the converter refuses
                with open(program, "rb") as f:
                    lines = f.read().split(b"\r\n")
                for setting, trace_options, work_speed, show_idle in SETTINGS:
                    traced = subprocess.run(
                        [cli, "trace", program, "--json"] + trace_options,
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    what = "%s, %s, %s" % (name, conversion, setting)
                    if traced.returncode != 0:
                        print("FAIL %s: trace ended with %d" %
                              (what, traced.returncode))
                        failures += 1
                        continue
                    account = json.loads(traced.stdout.decode("utf-8"))
                    box = program_extents(lines, work_speed, show_idle)
                    expected = None
                    if box.any:
                        expected = {"min_x": box.min_x, "min_y": box.min_y,
                                    "max_x": box.max_x, "max_y": box.max_y}
                    checked += 1
                    if account["extents"] != expected:
                        print("FAIL %s: extents %s, expected %s" %
                              (what, account["extents"], expected))
                        failures += 1
                    elif account["size_label"] != size_label(box):
                        print("FAIL %s: label %r, expected %r" %
                              (what, account["size_label"], size_label(box)))
                        failures += 1
                    elif setting == SETTINGS[0][0]:
                        print("%s, %s: %s" % (name, conversion,
                                              account["size_label"]))
    print("%d traces checked, %d differ" % (checked, failures))
    return 1 if failures or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
