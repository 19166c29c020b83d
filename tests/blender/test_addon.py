"""The Blender add-on as an artist uses it, headless, enabled from an installed tree: a slab made
with bmesh bakes to its exact thickness the right way up, a UDIM object into a tiled image (and
its maps), selected-to-active with a cage as the command line bakes the same meshes from files, a
part matched by name in place as alone, the UV map chosen and rays that see a part alone, the duck
imported from Collada as the module bakes what the add-on hands over, and what cannot be baked
reported with no image made.

    BLENDER_USER_SCRIPTS=DIR (DIR/addons/vantrel_bake: the installed add-on) VANTREL_PREFIX=PREFIX \
    blender -b --factory-startup --python-exit-code 1 --python tests/blender/test_addon.py
"""
import math
import os
import struct
import subprocess
import sys
import time

import addon_utils
import bmesh
import bpy
import mathutils
import numpy as np
import pytest

PREFIX = os.environ.get("VANTREL_PREFIX", "")
RENDER = os.path.join(PREFIX, "bin", "vantrel-render")
DUCK = "/usr/share/assimp/models/Collada/duck.dae"

# The faces of a box, each an island of its own in texture space: (axis, side) and its cell of a
# 3 x 2 grid over the unit square.
BOX_FACES = [(2, +1), (0, +1), (1, +1), (2, -1), (0, -1), (1, -1)]
BOX_CELLS = [(0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1)]


def box(low, high, shift_top_u=0.0):
    """A box from corner `low` to `high`, four vertices per face and two triangles each, wound to
    face outward: positions (24, 3), uvs (24, 2), normals (24, 3), triangles (12, 3). The top
    face (+z) lies over [0.05, 0.95] / 3 x [0.05, 0.95] / 2 of texture space (moved by
    `shift_top_u`), the bottom face one cell above it."""
    positions, uvs, normals, triangles = [], [], [], []
    for (axis, side), (column, row) in zip(BOX_FACES, BOX_CELLS):
        a, b = (axis + 1) % 3, (axis + 2) % 3
        base = len(positions)
        for s, t in [(0, 0), (1, 0), (1, 1), (0, 1)]:
            p = [0.0, 0.0, 0.0]
            p[axis] = high[axis] if side > 0 else low[axis]
            p[a] = (low[a], high[a])[s]
            p[b] = (low[b], high[b])[t]
            positions.append(p)
            n = [0.0, 0.0, 0.0]
            n[axis] = float(side)
            normals.append(n)
            shift = shift_top_u if (axis, side) == (2, +1) else 0.0
            uvs.append([(column + 0.05 + 0.9 * s) / 3 + shift, (row + 0.05 + 0.9 * t) / 2])
        quad = [base, base + 1, base + 2, base, base + 2, base + 3]
        if side < 0:
            quad = [base, base + 2, base + 1, base, base + 3, base + 2]
        triangles += [quad[:3], quad[3:]]
    return (np.array(positions, np.float32), np.array(uvs, np.float32),
            np.array(normals, np.float32), np.array(triangles, np.int32))


def add_object(name, positions, triangles, uvs=None, location=(0.0, 0.0, 0.0),
               rotation=(0.0, 0.0, 0.0), scale=(1.0, 1.0, 1.0)):
    """A mesh object made with bmesh: a face per triangle, a UV map when `uvs` is given."""
    bm = bmesh.new()
    verts = [bm.verts.new(p) for p in positions.tolist()]
    layer = bm.loops.layers.uv.new("UVMap") if uvs is not None else None
    for t in triangles.tolist():
        face = bm.faces.new([verts[i] for i in t])
        if layer is not None:
            for loop, i in zip(face.loops, t):
                loop[layer].uv = uvs[i].tolist()
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    obj = bpy.data.objects.new(name, mesh)
    obj.location, obj.rotation_euler, obj.scale = location, rotation, scale
    bpy.context.scene.collection.objects.link(obj)
    return obj


def make_active(obj, *others):
    for o in bpy.context.view_layer.objects:
        o.select_set(False)
    for o in (obj,) + others:
        if o is not None:
            o.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.context.view_layer.update()


def pixels(image):
    """An image's pixels (of its first tile) as Blender holds them: (H, W, 4), bottom row first."""
    width, height = image.size
    values = np.empty(width * height * 4, np.float32)
    image.pixels.foreach_get(values)
    return values.reshape(height, width, 4)


def read_image(path):
    """All channels of an image file, float32, top row first."""
    import OpenImageIO as oiio
    image = oiio.ImageInput.open(path)
    assert image, oiio.geterror()
    header = image.spec()
    values = image.read_image(0, 0, 0, header.nchannels, "float")
    names = list(header.channelnames)
    image.close()
    return values.reshape(header.height, header.width, header.nchannels), names, header


def ply_bytes(positions, triangles, normals, uvs=None):
    """A binary PLY file of the mesh, its single-precision numbers exactly the arrays'."""
    names = ["x", "y", "z", "nx", "ny", "nz"] + (["s", "t"] if uvs is not None else [])
    header = ("ply\nformat binary_little_endian 1.0\n"
              f"element vertex {len(positions)}\n" +
              "".join(f"property float {n}\n" for n in names) +
              f"element face {len(triangles)}\nproperty list uchar int vertex_indices\n"
              "end_header\n").encode()
    columns = [positions, normals] + ([uvs] if uvs is not None else [])
    rows = np.concatenate(columns, axis=1).astype("<f4")
    faces = b"".join(struct.pack("<B3i", 3, *(int(i) for i in t)) for t in triangles)
    return header + rows.tobytes() + faces


def bake(**settings):
    """Sets the scene's bake settings and runs the operator as a script does."""
    s = bpy.context.scene.vantrel_bake
    for name, value in settings.items():
        setattr(s, name, value)
    return bpy.ops.object.vantrel_bake()


@pytest.fixture(scope="session", autouse=True)
def addon():
    module = addon_utils.enable("vantrel_bake", default_set=True, handle_error=None)
    assert module is not None, "the add-on could not be enabled"
    return module


@pytest.fixture
def vantrel(addon):
    return addon.module.vantrel()


@pytest.fixture(autouse=True)
def empty_scene(addon):
    """Every test starts from a scene with nothing in it and the default settings."""
    for collection in (bpy.data.objects, bpy.data.meshes, bpy.data.materials, bpy.data.cameras,
                       bpy.data.lights, bpy.data.images):
        for item in list(collection):
            if getattr(item, "type", None) not in ('RENDER_RESULT', 'COMPOSITING'):
                collection.remove(item)
    settings = bpy.context.scene.vantrel_bake
    for prop in settings.bl_rna.properties:
        if prop.identifier != "rna_type":
            settings.property_unset(prop.identifier)
    yield


def test_the_module_is_the_installation_s_beside_the_add_on(addon, vantrel):
    installed = os.path.realpath(os.path.join(PREFIX, "lib", "python3", "dist-packages",
                                              "vantrel", "__init__.py"))
    assert os.path.realpath(vantrel.__file__) == installed
    assert os.path.realpath(addon.__file__).startswith(os.path.realpath(PREFIX) + os.sep)


def test_a_slab_bakes_its_thickness_the_right_way_up():
    positions, uvs, _, triangles = box((0.0, 0.0, 0.0), (4.0, 4.0, 0.25))
    # Placed by its object: turned a quarter about z, moved, and twice as thick.
    slab = add_object("Slab", positions, triangles, uvs, location=(1.5, -2.0, 3.0),
                      rotation=(0.0, 0.0, math.pi / 2), scale=(1.0, 1.0, 2.0))
    make_active(slab)
    width, height = 96, 64
    assert bake(resolution=(width, height), samples=4,
                fields="backDistance,position,coverage") == {'FINISHED'}

    images = {f: bpy.data.images[f"Slab_{f}"] for f in ("backDistance", "position", "coverage")}
    for image in images.values():
        assert tuple(image.size) == (width, height) and image.source != 'TILED'
        assert image.is_float and image.colorspace_settings.name == 'Non-Color'
    thickness = pixels(images["backDistance"])
    coverage = pixels(images["coverage"])[:, :, 0]
    position = pixels(images["position"])
    assert np.array_equal(thickness[:, :, 0], thickness[:, :, 2])
    assert np.all(thickness[:, :, 3] == 1.0)

    # The top face's island, v below one half: the lower rows of Blender's image.
    rows = slice(int(0.05 / 2 * height) + 2, int(0.95 / 2 * height) - 1)
    columns = slice(int(0.05 / 3 * width) + 2, int(0.95 / 3 * width) - 1)
    covered = coverage[rows, columns] == 1.0
    assert covered.sum() > 500
    np.testing.assert_allclose(thickness[rows, columns, 0][covered], 0.5, rtol=0, atol=2e-6)

    # The texel at the UV of the top face's middle, (1/6, 1/4), holds that point in world space;
    # the texel as far from the image's top lies in the bottom face's island, z 3.
    u, v = 1 / 6, 1 / 4
    row, column = int(v * height), int(u * width)
    centre_u, centre_v = (column + 0.5) / width, (row + 0.5) / height
    local = ((3 * centre_u - 0.05) / 0.9 * 4.0, (2 * centre_v - 0.05) / 0.9 * 4.0, 0.25)
    expected = np.array(slab.matrix_world @ mathutils.Vector(local))
    texel = 4.0 / (0.9 * width / 3)
    np.testing.assert_allclose(position[row, column, :3], expected, rtol=0, atol=0.25 * texel)
    assert position[row, column, 2] == pytest.approx(3.5, abs=1e-6)
    assert coverage[height - 1 - row, column] == 1.0
    assert position[height - 1 - row, column, 2] == pytest.approx(3.0, abs=1e-6)


def test_a_udim_object_bakes_every_tile_into_a_tiled_image_and_its_maps(tmp_path, vantrel):
    positions, uvs, _, triangles = box((0.0, 0.0, 0.0), (4.0, 4.0, 0.25), shift_top_u=1.0)
    make_active(add_object("Tiles", positions, triangles, uvs))
    size = 32
    assert bake(resolution=(size, size), samples=2, fields="backDistance,coverage",
                save_path=str(tmp_path / "thick.<UDIM>.exr")) == {'FINISHED'}
    image = bpy.data.images["Tiles_backDistance"]
    assert image.source == 'TILED' and image.colorspace_settings.name == 'Non-Color'
    assert sorted(t.number for t in image.tiles) == [1001, 1002]
    assert all(tuple(t.size) == (size, size) for t in image.tiles)

    # Each tile as the image holds it (packed), and as the map written beside it.
    tiles = {}
    for packed in image.packed_files:
        path = tmp_path / f"packed.{packed.tile_number}.exr"
        path.write_bytes(packed.packed_file.data)
        tiles[packed.tile_number] = read_image(str(path))[0]
    assert sorted(tiles) == [1001, 1002]
    for tile, values in tiles.items():
        written = read_image(str(tmp_path / f"thick_backDistance.{tile}.exr"))[0]
        assert np.array_equal(values[:, :, 0], written[:, :, 0]), tile
    assert np.array_equal(pixels(image), tiles[1001][::-1])  # Blender shows tile 1001 so

    # The top face (thickness 0.25) in tile 1002, the bottom face and the sides (4) in 1001.
    coverage = {}
    cover = bpy.data.images["Tiles_coverage"]
    for packed in cover.packed_files:
        path = tmp_path / f"cover.{packed.tile_number}.exr"
        path.write_bytes(packed.packed_file.data)
        coverage[packed.tile_number] = read_image(str(path))[0][:, :, 0]
    top = tiles[1002][:, :, 0][coverage[1002] == 1.0]
    assert top.size > 20
    np.testing.assert_allclose(top, 0.25, rtol=0, atol=2e-6)
    assert tiles[1001][:, :, 0].max() == pytest.approx(4.0, abs=1e-5)

    # Integer maps of a UDIM set share one range: 0 to the largest value of all tiles.
    assert bake(fields="backDistance", save_path=str(tmp_path / "thick.<UDIM>.png")) == {'FINISHED'}
    largest = max(float(t[:, :, 0].max()) for t in tiles.values())
    png = read_image(str(tmp_path / "thick.1002.png"))[0][:, :, 0]
    middle = png[size // 2 + size // 4, size // 2]  # the top face's island, v 1/4, u 1 + 1/6
    assert middle == pytest.approx(round(0.25 / largest * 65535) / 65535, abs=1e-9)


def test_selected_to_active_with_a_cage_bakes_as_the_command_line_does(tmp_path):
    low, low_uvs, low_normals, low_triangles = box((0.0, 0.0, 0.0), (4.0, 4.0, 0.375))
    cage, _, cage_normals, cage_triangles = box((-0.25, -0.25, -0.25), (4.25, 4.25, 0.625))
    # The high model: two blocks side by side, 0.25 and 0.5 thick, each placed by its object.
    a, _, a_normals, a_triangles = box((0.0, 0.0, -0.25), (2.0, 4.0, 0.0))
    b, _, b_normals, b_triangles = box((-2.0, 0.0, 0.0), (0.0, 4.0, 0.5))
    a_place, b_place = np.float32([0.0, 0.0, 0.25]), np.float32([4.0, 0.0, 0.0])

    low_object = add_object("Low", low, low_triangles, low_uvs)
    high_a = add_object("High_a", a, a_triangles, location=tuple(a_place))
    high_b = add_object("High_b", b, b_triangles, location=tuple(b_place))
    cage_object = add_object("LowCage", cage, cage_triangles)
    make_active(low_object, high_b, high_a)
    width, height = 48, 40
    fields = ("backDistance", "position", "coverage")
    assert bake(resolution=(width, height), samples=4, fields=",".join(fields),
                selected_to_active=True, use_cage=True, cage_object=cage_object,
                use_rear=True, rear=0.5) == {'FINISHED'}

    (tmp_path / "low.ply").write_bytes(ply_bytes(low, low_triangles, low_normals, low_uvs))
    (tmp_path / "cage.ply").write_bytes(ply_bytes(cage, cage_triangles, cage_normals))
    high = np.concatenate([a + a_place, b + b_place])
    high_triangles = np.concatenate([a_triangles, b_triangles + len(a)])
    (tmp_path / "high.ply").write_bytes(
        ply_bytes(high, high_triangles, np.concatenate([a_normals, b_normals])))
    exr = str(tmp_path / "bake.exr")
    subprocess.run([RENDER, "bake", "--quiet", "--mesh", str(tmp_path / "low.ply"),
                    "--high", str(tmp_path / "high.ply"), "--cage", str(tmp_path / "cage.ply"),
                    "--rear", "0.5", "--resolution", f"{width}x{height}", "--samples", "4",
                    "--exr", exr, "--png", str(tmp_path / "bake.png")], check=True)
    values, names, _ = read_image(exr)

    def channel(name):
        return values[:, :, names.index(name)]

    baked = {f: pixels(bpy.data.images[f"Low_{f}"])[::-1] for f in fields}
    assert np.array_equal(baked["backDistance"][:, :, 0], channel("backDistance"))
    assert np.array_equal(baked["coverage"][:, :, 0], channel("coverage"))
    for k, axis in enumerate("XYZ"):
        assert np.array_equal(baked["position"][:, :, k], channel(f"position.{axis}")), axis
    # The top face's island, top row first: HIGH's left block under its left half, the right
    # block (thicker) under its right half.
    island_v = slice(height - int(0.95 / 2 * height) + 2, height - int(0.05 / 2 * height) - 2)
    left = slice(int(0.1 / 3 * width), int(0.3 / 3 * width))
    right = slice(int(0.7 / 3 * width), int(0.9 / 3 * width))
    thickness, coverage = channel("backDistance"), channel("coverage")
    for columns, expected in [(left, 0.25), (right, 0.5)]:
        covered = coverage[island_v, columns] == 1.0
        assert covered.sum() >= 10
        np.testing.assert_allclose(thickness[island_v, columns][covered], expected, atol=2e-6)


def test_match_by_name_bakes_a_part_in_place_as_it_bakes_alone():
    positions, uvs, _, triangles = box((0.0, 0.0, 0.0), (1.0, 1.0, 0.5))
    low = add_object("Bolt_low", positions, triangles, uvs)
    grown, _, _, grown_triangles = box((-0.05, -0.05, -0.05), (1.05, 1.05, 0.55))
    high = add_object("Bolt_high.001", grown, grown_triangles)
    # A neighbour whose high model reaches into the bolt's: 0.04 into its side.
    nut, _, _, nut_triangles = box((1.01, -0.2, -0.2), (2.0, 1.2, 0.8))
    neighbour = add_object("Nut_high", nut, nut_triangles)
    settings = dict(resolution=(48, 48), samples=4, fields="backDistance,coverage",
                    selected_to_active=True, use_front=True, front=0.1, use_rear=True, rear=0.1)

    def baked(*others, **more):
        make_active(low, *others)
        assert bake(**settings, **more) == {'FINISHED'}
        return [pixels(bpy.data.images[f"Bolt_low_{f}"])[:, :, 0]
                for f in ("backDistance", "coverage")]

    alone = baked(high)
    in_place = baked(high, neighbour, match_names=True)
    unmatched = baked(high, neighbour, match_names=False)
    assert alone[1].mean() > 0.3
    for a, b in zip(alone, in_place):
        np.testing.assert_allclose(a, b, rtol=0, atol=1e-5)
    assert np.count_nonzero(np.abs(unmatched[0] - alone[0]) > 0.01) > 20


def test_the_uv_map_chosen_is_the_one_baked_and_rays_see_a_part_alone():
    positions, uvs, _, triangles = box((0.0, 0.0, 0.0), (2.0, 2.0, 1.0))
    outer = add_object("Outer", positions, triangles, uvs)
    turned = outer.data.uv_layers.new(name="Turned")
    for loop in outer.data.loops:
        turned.data[loop.index].uv = outer.data.uv_layers["UVMap"].data[loop.index].uv.yx
    make_active(outer)

    def backs(**more):
        assert bake(resolution=(32, 32), samples=2, **more) == {'FINISHED'}
        return pixels(bpy.data.images["Outer_backDistance"])[:, :, 0]

    chosen = backs(uv_map="Turned")
    default = backs(uv_map="")
    outer.data.uv_layers.active = turned
    assert np.array_equal(chosen, backs(uv_map=""))
    assert not np.array_equal(chosen, default)

    # The box baked from itself and a flat box inside it, 0.3 under its top: over the inner box
    # the top is the gap thick, or its full height when the rays see the mesh they leave alone.
    outer.data.uv_layers.active = outer.data.uv_layers["UVMap"]
    same = add_object("Outer_high", positions, triangles)
    inner_positions, _, _, inner_triangles = box((0.5, 0.5, 0.3), (1.5, 1.5, 0.7))
    inner = add_object("Inner_high", inner_positions, inner_triangles)
    make_active(outer, same, inner)
    # The top face's island, the lower left of Blender's image: its middle lies over the inner box.
    middle = (slice(12, 20), slice(8, 13))
    for rays_see, thickness in (("all", 0.3), ("mesh", 1.0)):
        assert bake(resolution=(64, 64), samples=1, selected_to_active=True,
                    rays_see=rays_see) == {'FINISHED'}
        values = pixels(bpy.data.images["Outer_backDistance"])[:, :, 0][middle]
        np.testing.assert_allclose(values, thickness, rtol=0, atol=1e-5, err_msg=rays_see)


@pytest.mark.filterwarnings("ignore:.*overlap in texture space")
def test_the_duck_bakes_as_the_module_bakes_the_mesh_the_add_on_hands_over(addon, vantrel):
    assert bpy.ops.wm.collada_import(filepath=DUCK) == {'FINISHED'}
    duck = bpy.data.objects["LOD3sp"]
    make_active(duck)
    options = dict(resolution=(64, 48), samples=4, spread=90.0, distribution="cosine")
    fields = ["backDistance", "hitNormal", "hitColor", "coverage"]
    assert bake(fields=",".join(fields), connect=True, **options) == {'FINISHED'}

    handed = addon.meshes.object_arrays(duck, bpy.context.evaluated_depsgraph_get(), True)
    expected = vantrel.bake(handed.mesh(vantrel), channels=fields, **options)
    assert expected["coverage"].max() == 1.0 and expected["backDistance"].max() > 0.5
    for field in fields:
        image = pixels(bpy.data.images[f"LOD3sp_{field}"])[::-1]
        want = expected[field] if expected[field].ndim == 3 else expected[field][:, :, None]
        k = want.shape[2]
        assert np.array_equal(image[:, :, :k], want), field
        if k == 1:
            assert np.array_equal(image[:, :, 1], image[:, :, 0]), field
        if k < 4:
            assert np.all(image[:, :, 3] == 1.0), field

    # What the add-on hands over is the duck of the file, as the renderer reads it there: the
    # same texels covered, the same thickness up to rounding (Blender turns it to z up; along
    # the normal, since a cone's directions turn with the model).
    along = dict(resolution=(64, 48), samples=4, channels=["backDistance", "coverage"])
    from_file = vantrel.bake(DUCK, **along)
    handed_over = vantrel.bake(handed.mesh(vantrel), **along)
    assert np.array_equal(from_file["coverage"], handed_over["coverage"])
    covered = handed_over["coverage"] > 0
    difference = np.abs(from_file["backDistance"] - handed_over["backDistance"])[covered]
    assert np.mean(difference < 1e-4) > 0.99

    # The images in the duck's material, unconnected; a second bake replaces them in place.
    def image_nodes():
        nodes = duck.active_material.node_tree.nodes
        return {n.image.name: n for n in nodes if n.type == 'TEX_IMAGE' and n.image
                and n.image.name.startswith("LOD3sp_")}
    nodes = image_nodes()
    assert sorted(nodes) == sorted(f"LOD3sp_{f}" for f in fields)
    assert not any(output.is_linked for n in nodes.values() for output in n.outputs)
    first = pixels(bpy.data.images["LOD3sp_backDistance"])
    assert bake(samples=1) == {'FINISHED'}
    again = image_nodes()
    assert sorted(again) == sorted(nodes)
    assert not any("." in name for name in bpy.data.images.keys() if name.startswith("LOD3sp"))
    assert not np.array_equal(pixels(again["LOD3sp_backDistance"].image), first)


def test_a_bake_cancelled_through_its_progress_makes_no_image(addon):
    assert bpy.ops.wm.collada_import(filepath=DUCK) == {'FINISHED'}
    make_active(bpy.data.objects["LOD3sp"])
    settings = bpy.context.scene.vantrel_bake
    settings.resolution, settings.samples = (1024, 1024), 16
    before = set(bpy.data.images.keys())
    job = addon.job.Bake(bpy.context, settings)
    job.start()
    started = time.monotonic()
    while job.fraction == 0.0 and job.running() and time.monotonic() - started < 60:
        time.sleep(0.01)
    job.cancel()
    while job.running():
        time.sleep(0.01)
    assert isinstance(job.error, addon.job.BakeCancelled)
    assert 0.0 < job.fraction < 1.0  # stopped between tiles, well before the end
    with pytest.raises(addon.job.BakeCancelled):
        job.finish()
    assert set(bpy.data.images.keys()) == before


def test_a_failure_while_the_images_are_made_leaves_the_earlier_ones(addon, monkeypatch):
    slab = _slab()
    make_active(slab)
    assert bake(resolution=(16, 16), samples=1, fields="backDistance,coverage") == {'FINISHED'}
    earlier = {name: pixels(bpy.data.images[name]).copy()
               for name in ("Slab_backDistance", "Slab_coverage")}
    names = set(bpy.data.images.keys())
    made = []
    single = addon.results._single_image

    def second_fails(name, values):
        if made:
            raise MemoryError("no memory for the second image")
        made.append(single(name, values))
        return made[-1]
    monkeypatch.setattr(addon.results, "_single_image", second_fails)
    with pytest.raises(RuntimeError, match="no memory for the second image"):
        bake(resolution=(8, 8))
    assert made and set(bpy.data.images.keys()) == names
    for name, values in earlier.items():
        assert np.array_equal(pixels(bpy.data.images[name]), values), name


def _no_uv_map():
    positions, _, _, triangles = box((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))
    make_active(add_object("Bare", positions, triangles))


def _camera():
    camera = bpy.data.objects.new("Cam", bpy.data.cameras.new("Cam"))
    bpy.context.scene.collection.objects.link(camera)
    make_active(camera)


def _points_only():
    mesh = bpy.data.meshes.new("Points")
    mesh.from_pydata([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [], [])
    mesh.uv_layers.new()
    obj = bpy.data.objects.new("Points", mesh)
    bpy.context.scene.collection.objects.link(obj)
    make_active(obj)


def _slab(name="Slab"):
    positions, uvs, _, triangles = box((0.0, 0.0, 0.0), (1.0, 1.0, 0.25))
    return add_object(name, positions, triangles, uvs)


def _nothing_active():
    _slab()
    bpy.context.view_layer.objects.active = None


def _alone():
    make_active(_slab())


def _cage_of_other_triangles():
    low = _slab()
    high = _slab("High")
    positions, _, _, triangles = box((0.0, 0.0, 0.0), (1.0, 1.0, 0.25))
    cage = add_object("Cage", positions, triangles[:10])
    make_active(low, high)
    bpy.context.scene.vantrel_bake.use_cage = True
    bpy.context.scene.vantrel_bake.cage_object = cage


def _unmatched_names():
    low = _slab("Bolt_low")
    make_active(low, _slab("Nut_high"))


def _map_under_a_file(folder):
    make_active(_slab())
    (folder / "a_file").write_text("")
    bpy.context.scene.vantrel_bake.save_path = str(folder / "a_file" / "thick.png")


def _relative_map_path(folder):
    make_active(_slab())
    bpy.context.scene.vantrel_bake.save_path = "//thick.png"


ERRORS = [
    (_nothing_active, {}, "no active object"),
    (_camera, {}, "'Cam' is a camera object, not a mesh"),
    (_no_uv_map, {}, "'Bare' has no UV map"),
    (_points_only, {}, "'Points' has no faces"),
    (_alone, dict(selected_to_active=True), "select the high model's mesh objects"),
    (_cage_of_other_triangles, dict(selected_to_active=True),
     "it has 10 triangles where the mesh it is a cage of has 12"),
    (_alone, dict(fields="backDistance,thickness"), "there is no channel or result 'thickness'"),
    (_alone, dict(fields=" , "), "no field to bake"),
    (_unmatched_names, dict(selected_to_active=True, match_names=True),
     "no mesh of it matches mesh 'Bolt_low'"),
    (_alone, dict(uv_map="Second"), "'Slab' has no UV map 'Second' (its UV maps: 'UVMap')"),
    (_map_under_a_file, {}, "a_file"),
    (_relative_map_path, {}, "has not been saved"),
]


@pytest.mark.parametrize("make,settings,message", ERRORS, ids=[e[2] for e in ERRORS])
def test_what_cannot_be_baked_is_reported_and_makes_no_image(tmp_path, make, settings, message):
    if make in (_map_under_a_file, _relative_map_path):
        make(tmp_path)
    else:
        make()
    before = set(bpy.data.images.keys())
    nodes = sum(len(m.node_tree.nodes) for m in bpy.data.materials if m.node_tree)
    with pytest.raises(RuntimeError) as error:
        bake(**settings)
    assert str(error.value).startswith("Error: ")
    assert message in str(error.value)
    assert set(bpy.data.images.keys()) == before
    assert sum(len(m.node_tree.nodes) for m in bpy.data.materials if m.node_tree) == nodes
    assert sorted(p.name for p in tmp_path.iterdir()) in ([], ["a_file"])


if __name__ == "__main__":
    # Run by Blender (--python): the tests above, by pytest, in this Blender; pytest's own
    # arguments (-k, -x, ...) after `--`.
    arguments = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    sys.dont_write_bytecode = True  # no __pycache__ beside the tests
    sys.exit(pytest.main([__file__, "-q", "-p", "no:cacheprovider"] + arguments))
