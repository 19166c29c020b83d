#!/usr/bin/env python3
"""Writes the two meshes that the renderer's bake and Cycles' bake are timed on, as binary PLY
with vertex normals and one UV island each over the unit square:

    python3 bench/uv_shapes.py OUTDIR      writes OUTDIR/torus.ply and OUTDIR/sphere.ply

- torus.ply: a closed torus round the y axis, major radius 1, minor 0.35, 800 x 250 quads split
  into 400,000 triangles; u goes once round the axis and v once round the tube.
- sphere.ply: a closed UV sphere of radius 1 round the y axis, 625 segments by 321 rows (the
  rows touching the poles are fans of triangles), 400,000 triangles; u goes round the axis, v
  from the south pole (0) to the north pole (1).

Binary PLY, single precision: both readers take exactly the numbers written, and assimp reads it
with far less memory than a text format (the same torus as OBJ took a bake to a peak of 188 MB,
most of it assimp's OBJ reader, against 99 MB as PLY). A PLY vertex has one texture coordinate,
so the vertices on the seams (and the poles, each triangle of a pole fan with a coordinate of its
own) are written once for each coordinate they have, at the same position: both meshes are closed
in space. Triangles run counter-clockwise seen from outside and in texture space alike (u grows
from +z towards +x, so that the layout is not mirrored). No two triangles overlap in texture
space.
"""
import math
import os
import struct
import sys

TORUS_MAJOR, TORUS_MINOR = 1.0, 0.35
TORUS_QUADS = (800, 250)
SPHERE_GRID = (625, 321)


def torus(nu, nv):
    """nu quads round the y axis, nv round the tube: vertices (x, y, z, nx, ny, nz, s, t) and
    triangles."""
    vertices = []
    for j in range(nv + 1):
        b = 2.0 * math.pi * (j % nv) / nv
        cb, sb = math.cos(b), math.sin(b)
        for i in range(nu + 1):
            # The position and normal wrap round; the texture coordinate does not.
            a = 2.0 * math.pi * (i % nu) / nu
            ca, sa = math.cos(a), math.sin(a)
            n = (cb * ca, sb, cb * sa)
            vertices.append((TORUS_MAJOR * ca + TORUS_MINOR * n[0], TORUS_MINOR * n[1],
                             TORUS_MAJOR * sa + TORUS_MINOR * n[2], *n, (nu - i) / nu, j / nv))
    triangles = []
    for j in range(nv):
        for i in range(nu):
            a = j * (nu + 1) + i
            b, d = a + 1, a + nu + 1
            # Counter-clockwise seen from outside: the normal points out of the tube.
            triangles += [(a, d, d + 1), (a, d + 1, b)]
    return vertices, triangles


def sphere(nu, nv):
    """nu segments round the y axis, nv rows from pole to pole."""
    vertices = []
    # The nv - 1 rings from south to north, nu + 1 vertices each (the seam doubled).
    for k in range(1, nv):
        t = math.pi * k / nv
        y, r = -math.cos(t), math.sin(t)
        for i in range(nu + 1):
            a = 2.0 * math.pi * (i % nu) / nu
            p = (r * math.cos(a), y, r * math.sin(a))
            vertices.append((*p, *p, (nu - i) / nu, k / nv))  # a unit sphere's normal is its point

    def ring(i, k):
        """Vertex i (0..nu) of ring k (1..nv-1)."""
        return (k - 1) * (nu + 1) + i

    triangles = []
    for i in range(nu):
        # Each pole triangle has a pole vertex of its own, at the middle of its segment in u.
        south, north = len(vertices), len(vertices) + 1
        vertices.append((0.0, -1.0, 0.0, 0.0, -1.0, 0.0, (nu - i - 0.5) / nu, 0.0))
        vertices.append((0.0, 1.0, 0.0, 0.0, 1.0, 0.0, (nu - i - 0.5) / nu, 1.0))
        # Counter-clockwise seen from outside (y up, the angle growing from +x towards +z).
        triangles.append((south, ring(i, 1), ring(i + 1, 1)))
        triangles.append((north, ring(i + 1, nv - 1), ring(i, nv - 1)))
    for k in range(1, nv - 1):
        for i in range(nu):
            a, b = ring(i, k), ring(i + 1, k)
            c, d = ring(i + 1, k + 1), ring(i, k + 1)
            triangles += [(a, d, c), (a, c, b)]
    return vertices, triangles


def write_ply(path, vertices, triangles):
    header = (f"ply\nformat binary_little_endian 1.0\nelement vertex {len(vertices)}\n" +
              "".join(f"property float {p}\n" for p in ("x", "y", "z", "nx", "ny", "nz", "s", "t")) +
              f"element face {len(triangles)}\nproperty list uchar int vertex_indices\n"
              "end_header\n")
    with open(path, "wb") as out:
        out.write(header.encode())
        out.write(b"".join(struct.pack("<8f", *v) for v in vertices))
        out.write(b"".join(struct.pack("<B3i", 3, *t) for t in triangles))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, make, size in (("torus", torus, TORUS_QUADS), ("sphere", sphere, SPHERE_GRID)):
        path = os.path.join(sys.argv[1], name + ".ply")
        vertices, triangles = make(*size)
        write_ply(path, vertices, triangles)
        print(f"{path}: {len(triangles)} triangles")


if __name__ == "__main__":
    main()
