#!/usr/bin/env python3
"""Writes the two meshes that the renderer's bake and Cycles' bake are timed on, as Wavefront OBJ
with vertex normals and one UV island each over the unit square:

    python3 bench/uv_shapes.py OUTDIR      writes OUTDIR/torus.obj and OUTDIR/sphere.obj

- torus.obj: a closed torus round the y axis, major radius 1, minor 0.35, 800 x 250 quads split
  into 400,000 triangles; u goes once round the axis and v once round the tube.
- sphere.obj: a closed UV sphere of radius 1 round the y axis, 625 segments by 321 rows (the
  rows touching the poles are fans of triangles), 400,000 triangles; u goes round the axis, v
  from the south pole (0) to the north pole (1).

Positions (and their normals) are shared across the seams, so both meshes are closed; only the
texture coordinates are doubled there. Triangles run counter-clockwise seen from outside and in
texture space alike (u grows from +z towards +x, so that the layout is not mirrored). No two
triangles overlap in texture space: a pole's triangles each have a texture coordinate of their
own for the pole.
"""
import math
import os
import sys

TORUS_MAJOR, TORUS_MINOR = 1.0, 0.35
TORUS_QUADS = (800, 250)
SPHERE_GRID = (625, 321)


def fmt(values):
    return " ".join(f"{v:.7g}" for v in values)


def torus(out, nu, nv):
    """nu quads round the y axis, nv round the tube; returns the triangle count."""
    lines = [f"# torus, major radius {TORUS_MAJOR}, minor radius {TORUS_MINOR}, {nu} x {nv} quads"]
    normals = []
    for j in range(nv):
        b = 2.0 * math.pi * j / nv
        cb, sb = math.cos(b), math.sin(b)
        for i in range(nu):
            a = 2.0 * math.pi * i / nu
            ca, sa = math.cos(a), math.sin(a)
            n = (cb * ca, sb, cb * sa)
            normals.append(n)
            lines.append("v " + fmt((TORUS_MAJOR * ca + TORUS_MINOR * n[0], TORUS_MINOR * n[1],
                                     TORUS_MAJOR * sa + TORUS_MINOR * n[2])))
    lines.extend("vn " + fmt(n) for n in normals)
    for j in range(nv + 1):
        for i in range(nu + 1):
            lines.append("vt " + fmt(((nu - i) / nu, j / nv)))

    def corner(i, j):
        # Position and normal wrap round; the texture coordinate does not.
        p = (j % nv) * nu + (i % nu) + 1
        return f"{p}/{j * (nu + 1) + i + 1}/{p}"

    for j in range(nv):
        for i in range(nu):
            a, b, c, d = corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)
            # Counter-clockwise seen from outside: the normal points out of the tube.
            lines.append(f"f {a} {d} {c}")
            lines.append(f"f {a} {c} {b}")
    out.write("\n".join(lines) + "\n")
    return 2 * nu * nv


def sphere(out, nu, nv):
    """nu segments round the y axis, nv rows from pole to pole; returns the triangle count."""
    lines = [f"# UV sphere of radius 1, {nu} segments, {nv} rows"]
    # Vertex 1 is the south pole, 2 the north pole, then the nv - 1 rings from south to north.
    points = [(0.0, -1.0, 0.0), (0.0, 1.0, 0.0)]
    for k in range(1, nv):
        t = math.pi * k / nv
        y, r = -math.cos(t), math.sin(t)
        for i in range(nu):
            a = 2.0 * math.pi * i / nu
            points.append((r * math.cos(a), y, r * math.sin(a)))
    lines.extend("v " + fmt(p) for p in points)
    lines.extend("vn " + fmt(p) for p in points)  # a unit sphere's normal is its point
    # Texture coordinates: the rings' (nu + 1 each, the seam doubled), then one per pole
    # triangle at the middle of its segment.
    for k in range(1, nv):
        for i in range(nu + 1):
            lines.append("vt " + fmt(((nu - i) / nu, k / nv)))
    ring_uvs = (nv - 1) * (nu + 1)
    for v in (0.0, 1.0):
        for i in range(nu):
            lines.append("vt " + fmt(((nu - i - 0.5) / nu, v)))

    def corner(i, k):
        """Vertex i (0..nu) of ring k (1..nv-1)."""
        p = 3 + (k - 1) * nu + (i % nu)
        return f"{p}/{(k - 1) * (nu + 1) + i + 1}/{p}"

    triangles = 0
    for i in range(nu):
        south = f"1/{ring_uvs + i + 1}/1"
        north = f"2/{ring_uvs + nu + i + 1}/2"
        # Counter-clockwise seen from outside (y up, the angle a growing from +x towards +z).
        lines.append(f"f {south} {corner(i, 1)} {corner(i + 1, 1)}")
        lines.append(f"f {north} {corner(i + 1, nv - 1)} {corner(i, nv - 1)}")
        triangles += 2
    for k in range(1, nv - 1):
        for i in range(nu):
            a, b = corner(i, k), corner(i + 1, k)
            c, d = corner(i + 1, k + 1), corner(i, k + 1)
            lines.append(f"f {a} {d} {c}")
            lines.append(f"f {a} {c} {b}")
            triangles += 2
    out.write("\n".join(lines) + "\n")
    return triangles


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, write, size in (("torus", torus, TORUS_QUADS), ("sphere", sphere, SPHERE_GRID)):
        path = os.path.join(sys.argv[1], name + ".obj")
        with open(path, "w") as out:
            triangles = write(out, *size)
        print(f"{path}: {triangles} triangles")


if __name__ == "__main__":
    main()
