"""The Python module as a pipeline engineer uses it, from an installed tree: a slab's exact
thickness, arrays equal bit for bit to the command line's EXR image of a real model, meshes given
as arrays equal to the same mesh read from a file, a UDIM bake as a dict of tiles, progress and
Ctrl-C, maps, and bad input raising the documented errors without a crash.

    VANTREL_PREFIX=/install/prefix /usr/bin/python3 -m pytest tests/python
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import textwrap

import numpy as np
import pytest

import vantrel

PREFIX = os.environ["VANTREL_PREFIX"]
RENDER = os.path.join(PREFIX, "bin", "vantrel-render")
DUCK = "/usr/share/assimp/models/Collada/duck.dae"


def slab(width=4.0, depth=4.0, thickness=0.25, shift_u=0.0):
    """A box of the given size with each face an island of its own in texture space (its top
    face over [0, 1/3] x [0, 1/2], shifted by `shift_u`): positions, triangles, uvs, normals."""
    size = (width, depth, thickness)
    positions, triangles, uvs, normals = [], [], [], []
    cells = [(0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1)]
    faces = [(2, +1), (0, +1), (1, +1), (2, -1), (0, -1), (1, -1)]
    for (axis, side), (column, row) in zip(faces, cells):
        a, b = (axis + 1) % 3, (axis + 2) % 3
        base = len(positions)
        for i, (s, t) in enumerate([(0, 0), (1, 0), (1, 1), (0, 1)]):
            p = [0.0, 0.0, 0.0]
            p[axis] = size[axis] if side > 0 else 0.0
            p[a] = s * size[a]
            p[b] = t * size[b]
            positions.append(p)
            n = [0.0, 0.0, 0.0]
            n[axis] = float(side)
            normals.append(n)
            uvs.append([(column + 0.05 + 0.9 * s) / 3 + (shift_u if i < 4 and axis == 2 and side > 0 else 0.0),
                        (row + 0.05 + 0.9 * t) / 2])
        quad = [base, base + 1, base + 2, base, base + 2, base + 3]
        if side < 0:  # wound to face outward
            quad = [base, base + 2, base + 1, base, base + 3, base + 2]
        triangles += [quad[:3], quad[3:]]
    return (np.array(positions), np.array(triangles, dtype=np.int32), np.array(uvs),
            np.array(normals))


def ply_bytes(positions, triangles, uvs, normals):
    """A binary PLY file of the mesh: its single-precision numbers exactly as the arrays'."""
    import struct
    header = ("ply\nformat binary_little_endian 1.0\n"
              f"element vertex {len(positions)}\n" +
              "".join(f"property float {p}\n" for p in ("x", "y", "z", "nx", "ny", "nz", "s", "t")) +
              f"element face {len(triangles)}\nproperty list uchar int vertex_indices\n"
              "end_header\n").encode()
    vertices = b"".join(struct.pack("<8f", *p, *n, *uv)
                        for p, n, uv in zip(positions, normals, uvs))
    faces = b"".join(struct.pack("<B3i", 3, *(int(i) for i in t)) for t in triangles)
    return header + vertices + faces


def exr_channel(path, name):
    """One channel of an EXR image as the float32 values it stores."""
    import OpenImageIO as oiio
    image = oiio.ImageInput.open(path)
    header = image.spec()
    index = list(header.channelnames).index(name)
    pixels = image.read_image(0, 0, index, index + 1, "float")
    image.close()
    return pixels.reshape(header.height, header.width)


def test_a_slab_is_as_thick_as_it_is_along_the_inward_normal():
    positions, triangles, uvs, normals = slab(thickness=0.25)
    mesh = vantrel.Mesh(positions=positions, triangles=triangles, uvs=uvs, normals=normals)
    maps = vantrel.bake(mesh, resolution=96, samples=4)
    thickness, coverage = maps["backDistance"], maps["coverage"]
    assert thickness.dtype == np.float32 and thickness.shape == (96, 96)
    assert maps["hitNormal"].shape == (96, 96, 3) and maps["hitColor"].shape == (96, 96, 4)
    # The top face's island, fully covered texels: the slab's thickness, to single precision.
    top = thickness[48 + 4:96 - 4, 2:30][coverage[48 + 4:96 - 4, 2:30] == 1.0]
    assert top.size > 500
    np.testing.assert_allclose(top, 0.25, rtol=0, atol=2e-6)
    # Row 0 is v = 1: the top face's island (v below 1/2) lies in the lower half of the image,
    # the bottom face's above it.
    covered = coverage == 1.0
    z = maps["position"][:, :, 2]
    np.testing.assert_allclose(z[48:, 2:30][covered[48:, 2:30]], 0.25, rtol=0, atol=1e-6)
    np.testing.assert_allclose(z[:48, 2:30][covered[:48, 2:30]], 0.0, rtol=0, atol=1e-6)
    # The views share one block: no copy was made.
    assert not maps["backDistance"].flags["OWNDATA"]
    assert np.may_share_memory(maps["backDistance"], maps["coverage"])


def test_arrays_equal_the_command_lines_exr_bit_for_bit():
    maps = vantrel.bake(DUCK, resolution=64, samples=4, spread=90.0, distribution="cosine")
    with tempfile.TemporaryDirectory() as folder:
        exr = os.path.join(folder, "duck.exr")
        subprocess.run([RENDER, "bake", "--quiet", "--mesh", DUCK, "--resolution", "64",
                        "--samples", "4", "--spread", "90", "--distribution", "cosine", "--exr",
                        exr, "--png", os.path.join(folder, "duck.png")], check=True)
        for channel, array in [("backDistance", maps["backDistance"]),
                               ("hitNormal.Y", maps["hitNormal"][:, :, 1]),
                               ("position.Z", maps["position"][:, :, 2]),
                               ("coverage", maps["coverage"])]:
            assert np.array_equal(exr_channel(exr, channel), array), channel


def test_a_mesh_given_as_arrays_bakes_as_the_same_mesh_read_from_a_file(tmp_path):
    positions, triangles, uvs, normals = (a.astype(np.float32) if a.dtype.kind == "f" else a
                                          for a in slab())
    path = tmp_path / "slab.ply"
    path.write_bytes(ply_bytes(positions, triangles, uvs, normals))
    from_file = vantrel.bake(vantrel.Mesh.load(str(path)), resolution=48, samples=2)
    from_arrays = vantrel.bake(vantrel.Mesh(positions=positions, triangles=triangles, uvs=uvs,
                                            normals=normals), resolution=48, samples=2)
    for field in ("backDistance", "hitPoint", "hitNormal", "coverage", "position"):
        assert np.array_equal(from_file[field], from_arrays[field]), field
    assert from_file["coverage"].max() == 1.0


def test_a_udim_bake_is_a_dict_of_tiles_and_channels_keep_what_is_asked():
    positions, triangles, uvs, normals = slab(shift_u=1.0)
    mesh = vantrel.Mesh(positions=positions, triangles=triangles, uvs=uvs, normals=normals)
    tiles = vantrel.bake(mesh, udim=True, resolution=32, samples=1,
                         channels=["backDistance", "coverage"])
    assert sorted(tiles) == [1001, 1002]
    for tile, maps in tiles.items():
        assert sorted(maps) == ["backDistance", "coverage"], tile
        assert maps["coverage"].max() == 1.0
    only = vantrel.bake(mesh, udim=True, tiles=[1002], resolution=32, samples=1)
    assert sorted(only) == [1002]
    assert np.array_equal(only[1002]["backDistance"], tiles[1002]["backDistance"])


def test_a_render_of_the_built_in_scene_sees_the_sphere_whole():
    image = vantrel.render(width=64, height=40, samples=1)
    assert image["backDistance"].shape == (40, 64)
    assert abs(float(image["backDistance"].max()) - 1.8) < 1e-3


def test_progress_is_called_between_tiles_up_to_the_whole():
    fractions = []
    vantrel.bake(DUCK, resolution=256, samples=1, progress=fractions.append)
    assert fractions and fractions == sorted(fractions)
    assert fractions[-1] == 1.0
    assert all(0.0 < f <= 1.0 for f in fractions)


def test_ctrl_c_stops_a_bake_between_tiles_and_raises_keyboard_interrupt():
    script = textwrap.dedent(f"""
        import sys, time, vantrel
        started = time.monotonic()
        try:
            vantrel.bake({DUCK!r}, resolution=2048, samples=64,
                         progress=lambda f: print("progress", flush=True))
        except KeyboardInterrupt:
            print("interrupted after", round(time.monotonic() - started, 1), flush=True)
            sys.exit(7)
        print("finished", flush=True)
    """)
    process = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                               env=dict(os.environ))
    assert process.stdout.readline().strip() == "progress"
    process.send_signal(signal.SIGINT)
    rest = process.stdout.read()
    assert process.wait(timeout=60) == 7, rest
    assert "interrupted after" in rest


def test_write_map_writes_the_array_on_its_range(tmp_path):
    values = np.linspace(0.0, 2.0, 64 * 32, dtype=np.float32).reshape(32, 64)
    vantrel.write_map(values, str(tmp_path / "thick.<UDIM>.png"), range=(0, 2), depth=16,
                      tile=1001)
    written = tmp_path / "thick.1001.png"
    info = subprocess.run(["oiiotool", "--info", str(written)], capture_output=True, text=True,
                          check=True).stdout
    assert re.search(r"64 x +32, 1 channel, uint16 png", info), info
    with pytest.raises(ValueError, match="depth"):
        vantrel.write_map(values, str(tmp_path / "t.tga"), depth=16)
    (tmp_path / "a_file").write_text("")
    with pytest.raises(vantrel.InputError, match="a_file"):
        vantrel.write_map(values, str(tmp_path / "a_file" / "t.png"))


def box_part(name, low, size, u_range=None):
    """A box of `size` from corner `low` as a Mesh named `name`, its islands squeezed into u from
    u_range[0] to u_range[1] (None: no texture coordinates)."""
    positions, triangles, uvs, normals = slab(*size)
    uvs = None if u_range is None else np.column_stack(
        [u_range[0] + uvs[:, 0] * (u_range[1] - u_range[0]), uvs[:, 1]])
    return vantrel.Mesh(positions=positions + np.array(low), triangles=triangles, uvs=uvs,
                        normals=normals, name=name)


def two_boxes(apart, grow=0.0, u_ranges=(None, None), names=("A", "B")):
    """Box A at the origin and box B beside it across a gap of 0.06 along x (or moved `apart`
    further along each axis), each grown by `grow` on every side."""
    parts = [((0.0, 0.0, 0.0), (1.0, 0.8, 0.6)), ((1.06 + apart, apart, apart), (0.8, 0.5, 0.9))]
    return [box_part(name, np.array(low) - grow, np.array(size) + 2 * grow, u_range)
            for name, (low, size), u_range in zip(names, parts, u_ranges)]


def test_parts_given_as_lists_of_meshes_bake_in_place_as_they_do_apart():
    def bake(apart, **options):
        low = two_boxes(apart, u_ranges=((0.0, 0.5), (0.5, 1.0)), names=("A_low", "b_low"))
        high = two_boxes(apart, grow=0.05, names=("A_high", "b_HIGH.002"))
        return vantrel.bake(low, high=high, resolution=48, samples=4, front=0.1, rear=0.1,
                            set={"traceFront": True}, **options)

    in_place = bake(0.0, match_names=True)
    apart = bake(4.0)
    unmatched = bake(0.0)
    assert apart["coverage"].mean() > 0.25
    for field in ("frontDistance", "backDistance", "signedDistance", "coverage"):
        np.testing.assert_allclose(in_place[field], apart[field], rtol=0, atol=1e-5,
                                   err_msg=field)
    # Without matching, the boxes in place see each other.
    assert np.count_nonzero(np.abs(unmatched["backDistance"] - apart["backDistance"]) > 0.01) > 50


def test_a_mesh_of_two_uv_sets_bakes_into_the_one_asked_for(tmp_path):
    positions, triangles, uvs, normals = slab(thickness=0.25)
    turned = uvs[:, ::-1].copy()  # another layout of the same triangles
    both = vantrel.Mesh(positions=positions, triangles=triangles, uvs=[uvs, turned],
                        normals=normals)
    second = vantrel.Mesh(positions=positions, triangles=triangles, uvs=turned, normals=normals)
    baked = vantrel.bake(both, resolution=32, samples=2, uv_set=1)
    alone = vantrel.bake(second, resolution=32, samples=2)
    for field in ("backDistance", "position", "coverage"):
        assert np.array_equal(baked[field], alone[field]), field
    assert not np.array_equal(baked["coverage"],
                              vantrel.bake(both, resolution=32, samples=2)["coverage"])
    with pytest.raises(vantrel.InputError, match=r"has 2 texture-coordinate sets \(0 to 1\), "
                                                 "not set 2"):
        vantrel.bake(both, uv_set=2)
    # A real model with two sets, read by the module, bakes as the command line bakes its file.
    real = "/usr/share/assimp/models/glTF2/BoxTexcoords-glTF/boxTexcoords.gltf"
    maps = vantrel.bake(vantrel.Mesh.load(real), resolution=32, samples=2, uv_set=1)
    exr = tmp_path / "box.exr"
    subprocess.run([RENDER, "bake", "--quiet", "--mesh", real, "--resolution", "32", "--samples",
                    "2", "--uv-set", "1", "--exr", str(exr), "--png", str(tmp_path / "box.png")],
                   check=True)
    for channel, array in [("backDistance", maps["backDistance"]),
                           ("coverage", maps["coverage"])]:
        assert np.array_equal(exr_channel(str(exr), channel), array), channel


def test_rays_that_see_their_own_mesh_pass_a_part_inside_it():
    outer = box_part("Outer", (0.0, 0.0, 0.0), (2.0, 2.0, 1.0), (0.0, 1.0))
    inner = box_part("Inner", (0.5, 0.5, 0.3), (1.0, 1.0, 0.4))
    # Over the inner box, the outer box's top (+z, the lower half of the image's first column of
    # islands) is the gap down to the inner box, or its full height when its rays see it alone.
    middle = (slice(48 + 18, 96 - 18), slice(10, 22))
    for rays_see, thickness in (("all", 0.3), ("mesh", 1.0), ("group", 1.0)):
        maps = vantrel.bake([outer, inner], resolution=96, samples=1, rays_see=rays_see)
        np.testing.assert_allclose(maps["backDistance"][middle], thickness, rtol=0, atol=1e-5,
                                   err_msg=rays_see)
    image = vantrel.render([outer, inner], width=8, height=8, samples=1, rays_see="mesh",
                           camera_position=(1, 1, 5), camera_target=(1, 1, 0))
    assert abs(image["backDistance"][4, 4] - 1.0) < 1e-5


def test_write_map_dithers_a_value_between_steps_keeping_its_mean(tmp_path):
    import OpenImageIO as oiio
    half = np.full((32, 48), 0.5, dtype=np.float32)
    for dither, mean, levels in ((True, 127.5, {127, 128}), (False, 128.0, {128})):
        path = str(tmp_path / f"half{dither}.png")
        vantrel.write_map(half, path, range=(0, 1), depth=8, dither=dither)
        stored = oiio.ImageInput.open(path)
        values = stored.read_image(0, 0, 0, 1, "uint8")
        stored.close()
        assert values.mean() == mean
        assert set(np.unique(values)) == levels


BAD = [
    (dict(resolution=0), ValueError, "--resolution: expects N or WxH"),
    (dict(samples=2000), ValueError, "--samples: expects a whole number from 1 to 1024, not '2000'"),
    (dict(samples=1.5), ValueError, "--samples: expects a whole number"),
    (dict(spread=200.0), ValueError, "--spread: expects an angle from 0 to 180 degrees"),
    (dict(distribution="gaussian"), ValueError, "--distribution: expects uniform or cosine"),
    (dict(padding="some"), ValueError, "--padding"),
    (dict(set={"thickness": 1}), ValueError, "has no parameter 'thickness'"),
    (dict(set={"traceFront": "maybe"}), ValueError, "is a boolean"),
    (dict(channels=["thickness"]), ValueError, "there is no channel or result 'thickness'"),
    (dict(tiles=[1001]), ValueError, "--udim"),
    (dict(front=1.0), ValueError, "--high"),
    (dict(match_names=True), ValueError, "--high"),
    (dict(uv_set=-1), ValueError, "--uv-set: expects a whole number from 0 to 7, not '-1'"),
    (dict(rays_see="x"), ValueError, "--rays-see: expects all, mesh or group, not 'x'"),
    (dict(uv_set=1), vantrel.InputError, "mesh 'LOD3spShape-lib' has 1 texture-coordinate set"),
]


@pytest.mark.parametrize("options,error,message", BAD, ids=[str(b[0]) for b in BAD])
def test_bad_options_raise_the_command_lines_message(options, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(").replace(")", r"\)")):
        vantrel.bake(DUCK, **options)


def test_bad_files_and_arrays_raise_without_a_crash(tmp_path):
    with pytest.raises(vantrel.InputError) as missing:
        vantrel.bake(str(tmp_path / "absent.obj"))
    assert missing.value.filename == str(tmp_path / "absent.obj")
    assert isinstance(missing.value, OSError)
    with pytest.raises(vantrel.InputError, match="no texture coordinates"):
        vantrel.bake("/usr/share/assimp/models/STL/Wuson.stl")
    with pytest.raises(vantrel.InputError, match="cannot load the plug-in"):
        vantrel.bake(DUCK, plugin=str(tmp_path / "none.so"))
    positions, triangles, uvs, normals = slab()
    cases = [
        (dict(positions=positions[:, :2], triangles=triangles), "shape"),
        (dict(positions=positions.astype(str), triangles=triangles), "expects numbers"),
        (dict(positions=positions, triangles=triangles.astype(float)), "whole numbers"),
        (dict(positions=positions, triangles=triangles + 100), "refers to vertex"),
        (dict(positions=positions, triangles=-triangles - 1), "refers to vertex"),
        (dict(positions=np.where(positions > 3, np.nan, positions), triangles=triangles),
         "not a finite point"),
        (dict(positions=positions, triangles=triangles, uvs=uvs[:3]), "one row per vertex"),
        (dict(positions=positions, triangles=triangles, uvs=[uvs, uvs[:3]]),
         r"uvs\[1\]: expects one row per vertex"),
        (dict(positions=positions, triangles=triangles[:0]), "no triangles"),
    ]
    for arrays, message in cases:
        with pytest.raises(ValueError, match=message):
            vantrel.Mesh(**arrays)


def test_warnings_of_a_mesh_given_as_arrays_name_it():
    # Two triangles over one half of texture space: the texels there overlap.
    positions = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], dtype=float)
    uvs = np.array([[0, 0], [1, 0], [0, 1], [0, 1]], dtype=float)
    mesh = vantrel.Mesh(positions=positions, triangles=np.array([[0, 1, 2], [0, 1, 3]]), uvs=uvs,
                        name="Folded")
    with pytest.warns(UserWarning, match=r"texels of 'Folded' lie where triangles overlap"):
        vantrel.bake(mesh, resolution=16, samples=1)
