#!/usr/bin/env python3
"""Worked numbers for the rig constraint tests, computed from the format's rules directly (plain geometry and
the path measuring rule), independently of the player's C++. Run it to see where the tests' constants come from."""
from math import atan2, cos, sin, hypot, radians, degrees, sqrt


def bez(c, t):
    u = 1 - t
    w = (u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t)
    return (sum(w[i] * c[i][0] for i in range(4)), sum(w[i] * c[i][1] for i in range(4)))


def chords(c, n):
    pts = [bez(c, j / n) for j in range(n + 1)]
    return [sum(hypot(pts[j + 1][0] - pts[j][0], pts[j + 1][1] - pts[j][1]) for j in range(k)) for k in range(1, n + 1)]


def path_point(curves, d):
    """Distance d along the path: curve lengths from 4 chords, the place inside a curve from 10 chords."""
    ends, total = [], 0
    for c in curves:
        total += chords(c, 4)[-1]
        ends.append(total)
    k = 0
    while k + 1 < len(curves) and d > ends[k]:
        k += 1
    start = ends[k - 1] if k else 0
    f = (d - start) / (ends[k] - start)
    seg = chords(curves[k], 10)
    dd = f * seg[-1]
    s = 0
    while s < 9 and dd > seg[s]:
        s += 1
    before = seg[s - 1] if s else 0
    t = (s + (dd - before) / (seg[s] - before)) / 10
    x, y = bez(curves[k], t)
    # direction: derivative of the cubic
    c = curves[k]
    u = 1 - t
    tx = 3 * u * u * (c[1][0] - c[0][0]) + 6 * u * t * (c[2][0] - c[1][0]) + 3 * t * t * (c[3][0] - c[2][0])
    ty = 3 * u * u * (c[1][1] - c[0][1]) + 6 * u * t * (c[2][1] - c[1][1]) + 3 * t * t * (c[3][1] - c[2][1])
    return x, y, degrees(atan2(ty, tx)), total


print("== path_chain: straight legs (0,0)-(10,0)-(10,10), bones 8, 8, 4, chain, position 0")
legs = [[(0, 0), (10 / 3, 0), (20 / 3, 0), (10, 0)], [(10, 0), (10, 10 / 3), (10, 20 / 3), (10, 10)]]
pts = [path_point(legs, d)[:2] for d in (0, 8, 16, 20)]
lengths = [8, 8, 4]
start = pts[0]
for i, L in enumerate(lengths):
    nxt = pts[i + 1]
    ang = atan2(nxt[1] - start[1], nxt[0] - start[0])
    print(f"bone {i + 1}: at ({start[0]:.6f}, {start[1]:.6f}) angle {degrees(ang):.6f}")
    start = (start[0] + L * cos(ang), start[1] + L * sin(ang))  # the next link starts at this one's end

print("== path_curve: arch (0,0) (0,30) (30,30) (30,0); fixed position 20 and percent 0.25, tangent")
arch = [[(0, 0), (0, 30), (30, 30), (30, 0)]]
for d in (20, 0.25 * path_point(arch, 0)[3]):
    x, y, a, total = path_point(arch, d)
    print(f"d {d:.6f} of {total:.6f}: ({x:.6f}, {y:.6f}) angle {a:.6f}")

print("== ik_one: bone at (0,-20) rotation 15 length 5")
for name, aim, stretch, compress, uniform, mix in [
        ("stretch mix .5", (6, -12), True, False, False, 0.5)]:
    dx, dy = aim[0] - 0, aim[1] + 20
    want = degrees(atan2(dy, dx))
    rot = 15 + (want - 15) * mix
    s = (hypot(dx, dy) / 5 - 1) * mix + 1
    print(name, f"rotation {rot:.6f} a {s * cos(radians(rot)):.6f} c {s * sin(radians(rot)):.6f}")
print("stretch mix 1 rotation", degrees(atan2(8, 6)))

# For comparison, the arch's length measured finely (what a sampling rule converges to): not the format's.
fine = chords(arch[0], 2000)[-1]
print(f"arch measured on 2000 chords: {fine:.6f}")
