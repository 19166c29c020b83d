#!/usr/bin/env python3
"""Writes the models of the README's high-to-low bake into a folder: low.obj, a torus of 2,304
triangles with one UV island over the whole unit square, and high.ply, the same torus with a
sculpted surface of bumps and grooves, 589,824 triangles, no texture coordinates.

    python3 renderer/doc/sculpted_torus.py out/sculpt [NUxNV]

NUxNV, 768x384 unless given, is the sculpt's grid round the y axis and round the tube (2 NU NV
triangles): the benchmarks take 2048x1024, 4,194,304 triangles.
"""
import math
import os
import struct
import sys

MAJOR, MINOR = 1.0, 0.4  # the torus lies round the y axis


def torus_point(u, v, offset=0.0):
    """The point at u (round the y axis) and v (round the tube), `offset` along the normal."""
    a, b = 2.0 * math.pi * u, 2.0 * math.pi * v
    normal = (math.cos(b) * math.cos(a), math.sin(b), math.cos(b) * math.sin(a))
    radius = MINOR + offset
    centre = (MAJOR * math.cos(a), 0.0, MAJOR * math.sin(a))
    return tuple(c + radius * n for c, n in zip(centre, normal)), normal


def sculpted(u, v):
    """How far the sculpt stands out of the torus: rows of bumps and a spiral groove."""
    a, b = 2.0 * math.pi * u, 2.0 * math.pi * v
    bumps = 0.035 * max(0.0, math.sin(16 * a) * math.sin(8 * b)) ** 2
    groove = -0.05 * math.exp(-((math.sin(3 * a - b) / 0.12) ** 2))
    return bumps + groove


def write_low(path, nu=48, nv=24):
    with open(path, "w") as out:
        out.write("# a torus with one UV island over the unit square\n")
        for j in range(nv + 1):
            for i in range(nu + 1):
                (x, y, z), (nx, ny, nz) = torus_point(i / nu, j / nv)
                out.write(f"v {x:.9g} {y:.9g} {z:.9g}\nvt {i / nu:.9g} {j / nv:.9g}\n")
                out.write(f"vn {nx:.9g} {ny:.9g} {nz:.9g}\n")
        for j in range(nv):
            for i in range(nu):
                a = j * (nu + 1) + i + 1
                b, c, d = a + 1, a + nu + 2, a + nu + 1
                # Counter-clockwise seen from outside: the normal points out of the tube.
                out.write(f"f {a}/{a}/{a} {d}/{d}/{d} {c}/{c}/{c} {b}/{b}/{b}\n")


def write_high(path, nu=768, nv=384):
    vertices = bytearray()
    for j in range(nv):
        for i in range(nu):
            u, v = i / nu, j / nv
            (x, y, z), _ = torus_point(u, v, sculpted(u, v))
            vertices += struct.pack("<3f", x, y, z)
    faces = bytearray()
    for j in range(nv):
        for i in range(nu):
            a = j * nu + i
            b = j * nu + (i + 1) % nu
            c = ((j + 1) % nv) * nu + (i + 1) % nu
            d = ((j + 1) % nv) * nu + i
            faces += struct.pack("<B3i", 3, a, d, c) + struct.pack("<B3i", 3, a, c, b)
    with open(path, "wb") as out:
        out.write(
            (
                "ply\nformat binary_little_endian 1.0\n"
                f"element vertex {nu * nv}\nproperty float x\nproperty float y\nproperty float z\n"
                f"element face {2 * nu * nv}\nproperty list uchar int vertex_indices\nend_header\n"
            ).encode()
        )
        out.write(vertices)
        out.write(faces)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "out/sculpt"
    nu, nv = (int(n) for n in (sys.argv[2] if len(sys.argv) > 2 else "768x384").split("x"))
    os.makedirs(folder, exist_ok=True)
    write_low(os.path.join(folder, "low.obj"))
    write_high(os.path.join(folder, "high.ply"), nu, nv)
    print(f"{folder}/low.obj and {folder}/high.ply")
