#!/usr/bin/env python3
"""Writes a binary PLY torus with vertex normals and texture coordinates, the mesh that the set-up,
memory and throughput benchmarks read: NU x NV quads round the y axis and round the tube, split
into 2 NU NV triangles, one UV island over the unit square (the seam's vertices doubled).

    python3 bench/textured_torus.py OUT.ply [NUxNV]     (default 2000x1000: 4,000,000 triangles)
"""
import array
import math
import sys

MAJOR, MINOR = 1.0, 0.4


def write(path, nu, nv):
    vertices = array.array("f")
    for j in range(nv + 1):
        b = 2.0 * math.pi * j / nv
        cb, sb = math.cos(b), math.sin(b)
        for i in range(nu + 1):
            a = 2.0 * math.pi * i / nu
            ca, sa = math.cos(a), math.sin(a)
            normal = (cb * ca, sb, cb * sa)
            vertices.extend((MAJOR * ca + MINOR * normal[0], MINOR * normal[1],
                             MAJOR * sa + MINOR * normal[2]))
            vertices.extend(normal)
            vertices.extend((i / nu, j / nv))
    faces = bytearray()
    row = nu + 1
    for j in range(nv):
        for i in range(nu):
            a = j * row + i
            b, c, d = a + 1, a + row + 1, a + row
            # Counter-clockwise seen from outside: the normal points out of the tube.
            faces += bytes((3,)) + array.array("i", (a, d, c)).tobytes()
            faces += bytes((3,)) + array.array("i", (a, c, b)).tobytes()
    if sys.byteorder != "little":
        vertices.byteswap()
    header = (
        "ply\nformat binary_little_endian 1.0\n"
        f"element vertex {(nu + 1) * (nv + 1)}\n"
        "property float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n"
        "property float s\nproperty float t\n"
        f"element face {2 * nu * nv}\nproperty list uchar int vertex_indices\nend_header\n"
    )
    with open(path, "wb") as out:
        out.write(header.encode())
        out.write(vertices.tobytes())
        out.write(faces)


if __name__ == "__main__":
    nu, nv = (int(n) for n in (sys.argv[2] if len(sys.argv) > 2 else "2000x1000").split("x"))
    write(sys.argv[1], nu, nv)
    print(f"{sys.argv[1]}: {2 * nu * nv} triangles")
