"""The arcs of a program as the controller runs them, for the test-time
cross-checks: G2 clockwise, G3 anticlockwise, a full circle where an arc
ends where it starts."""
import math


def start_and_sweep(x0, y0, x1, y1, cx, cy, clockwise):
    """The angle of the arc's start about its centre and its signed sweep
    (negative when clockwise), in radians."""
    a0 = math.atan2(y0 - cy, x0 - cx)
    a1 = math.atan2(y1 - cy, x1 - cx)
    sweep = a1 - a0
    if clockwise:
        while sweep >= 0:
            sweep -= 2 * math.pi
    else:
        while sweep <= 0:
            sweep += 2 * math.pi
    if x0 == x1 and y0 == y1:
        sweep = -2 * math.pi if clockwise else 2 * math.pi
    return a0, sweep
