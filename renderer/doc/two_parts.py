#!/usr/bin/env python3
"""Writes the models of the README's bake of parts in place into a folder: low.obj, a box (Body_low)
with a lid (Lid_low) lying 0.01 above it, each face an island of its own (the body's on the left
half of texture space, the lid's on the right); high.obj, the same two parts grown by 0.03 on every
side and studded with low domes (Body_high, Lid_high), so that in place the lid's high part
reaches into the body's.

    python3 renderer/doc/two_parts.py out/parts
"""
import math
import os
import sys

BODY = ((0.0, 0.0, 0.0), (1.6, 0.8, 1.0))
LID = ((-0.05, 0.81, -0.05), (1.65, 0.91, 1.05))
GROWTH = 0.03
FACES = [(2, +1), (0, +1), (1, +1), (2, -1), (0, -1), (1, -1)]  # axis, side; cells of 3 x 2


def box_faces(low, high, steps=1, studs=0):
    """The faces of the box from `low` to `high`, each a grid of steps x steps quads: for each
    face, its rows of (point, normal, s, t), with `studs` x `studs` low domes standing out of it
    (none at its edges, so that the faces still meet)."""
    faces = []
    for axis, side in FACES:
        a, b = (axis + 1) % 3, (axis + 2) % 3
        rows = []
        for j in range(steps + 1):
            row = []
            for i in range(steps + 1):
                s, t = i / steps, j / steps
                if side < 0:
                    s, t = t, s  # wound to face outward
                p = [0.0, 0.0, 0.0]
                p[axis] = high[axis] if side > 0 else low[axis]
                p[a] = low[a] + s * (high[a] - low[a])
                p[b] = low[b] + t * (high[b] - low[b])
                if studs:
                    dome = (math.sin(math.pi * studs * s) * math.sin(math.pi * studs * t)) ** 2
                    p[axis] += side * 0.02 * dome
                n = [0.0, 0.0, 0.0]
                n[axis] = float(side)
                row.append((tuple(p), tuple(n), s, t))
            rows.append(row)
        faces.append(rows)
    return faces


def write_obj(path, parts):
    """parts: (name, faces, u0, u1 or None) each; the faces' islands squeezed into u0 to u1."""
    vertex = 1
    with open(path, "w") as out:
        for name, faces, u_range in parts:
            out.write(f"o {name}\n")
            for f, rows in enumerate(faces):
                column, row = f % 3, f // 3
                index = {}
                for j, line in enumerate(rows):
                    for i, (p, n, s, t) in enumerate(line):
                        out.write("v %.6f %.6f %.6f\n" % p)
                        out.write("vn %.6f %.6f %.6f\n" % n)
                        if u_range:
                            u = (column + 0.05 + 0.9 * s) / 3
                            v = (row + 0.05 + 0.9 * t) / 2
                            out.write("vt %.6f %.6f\n" % (u_range[0] + u * (u_range[1] - u_range[0]), v))
                        index[i, j] = vertex
                        vertex += 1
                for j in range(len(rows) - 1):
                    for i in range(len(rows) - 1):
                        quad = [index[i, j], index[i + 1, j], index[i + 1, j + 1], index[i, j + 1]]
                        corner = (lambda k: f"{k}/{k}/{k}") if u_range else (lambda k: f"{k}//{k}")
                        out.write("f " + " ".join(corner(k) for k in quad) + "\n")


def grown(box, by):
    (low, high) = box
    return tuple(c - by for c in low), tuple(c + by for c in high)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "out/parts"
    os.makedirs(folder, exist_ok=True)
    write_obj(os.path.join(folder, "low.obj"),
              [("Body_low", box_faces(*BODY), (0.0, 0.5)),
               ("Lid_low", box_faces(*LID), (0.5, 1.0))])
    write_obj(os.path.join(folder, "high.obj"),
              [("Body_high", box_faces(*grown(BODY, GROWTH), steps=64, studs=8), None),
               ("Lid_high", box_faces(*grown(LID, GROWTH), steps=64, studs=8), None)])


if __name__ == "__main__":
    main()
