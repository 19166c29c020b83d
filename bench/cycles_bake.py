"""Bakes ambient occlusion of one mesh with Blender's Cycles and times the bake operator alone.
Run inside Blender, headless:

    blender -b --factory-startup --python-exit-code 1 --python bench/cycles_bake.py -- \\
        --mesh M.ply --mode ao|inside --resolution N --samples S --exr OUT.exr [--distance D]

The factory scene's objects (cube, camera, light) go first; then the PLY file (of triangles, as
bench/uv_shapes.py writes it) is imported and checked to be the only mesh object, with as many
triangles as the file's header declares faces. A float
image of N x N texels, filled with magenta, is the active Image Texture node of its one material.
Cycles bakes on the CPU with exactly 2 threads, S samples, no denoising and no adaptive sampling,
and fills a margin of 8 texels:

- ao: the Ambient Occlusion bake type, rays outward round the normal;
- inside: an Ambient Occlusion shader node with "inside" on (rays inward round the normal) feeding
  an Emission shader, baked as EMIT.

Only bpy.ops.object.bake is timed (time.perf_counter round the call): Cycles' scene export, its
BVH build, the samples and the margin, not the import nor the saving. The image is checked and
saved as OpenEXR, and one line goes to stdout:

    CYCLES_BAKE {"mode": ..., "mesh": ..., "triangles": ..., "resolution": ..., "samples": ...,
                 "seconds": ...}
"""
import argparse
import array
import json
import os
import sys
import time

import bpy

MARKER = "CYCLES_BAKE "
THREADS = 2
MARGIN = 8
BACKGROUND = (1.0, 0.0, 1.0)  # no grey value of occlusion is magenta: untouched texels stand out
# How far occlusion looks, in sizes of the mesh (the diagonal of its bounding box). Our bake's
# rays are unbounded: they end at the first surface however far it is. Cycles' occlusion rays
# end at a distance, the world's ambient occlusion distance for the AO bake type and the node's
# Distance input for the shader node. Ten times the mesh's size lets every ray cross the whole
# mesh, so that each one ends where ours would, on the mesh or in the open. With "inside" on a
# closed mesh every ray then meets the far wall and the map is 0 nearly everywhere: the same
# rays as ours are timed, but the image is no thickness map.
DISTANCE_IN_SIZES = 10.0


def arguments():
    parser = argparse.ArgumentParser(prog="cycles_bake.py")
    parser.add_argument("--mesh", required=True, help="the PLY file of triangles to bake")
    parser.add_argument("--mode", required=True, choices=("ao", "inside"))
    parser.add_argument("--resolution", required=True, type=int)
    parser.add_argument("--samples", required=True, type=int)
    parser.add_argument("--exr", required=True, help="where the baked image is saved")
    parser.add_argument("--distance", type=float,
                        help=f"occlusion distance (default {DISTANCE_IN_SIZES:g} times the "
                             "diagonal of the mesh's bounding box)")
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    return parser.parse_args(argv)


def faces_in_ply(path):
    """The faces a PLY file's header declares."""
    with open(path, "rb") as ply:
        for line in ply:
            words = line.split()
            if words[:2] == [b"element", b"face"]:
                return int(words[2])
            if words == [b"end_header"]:
                break
    raise RuntimeError(f"{path}: its header declares no faces")


def empty_scene():
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj, do_unlink=True)
    for blocks in (bpy.data.meshes, bpy.data.materials, bpy.data.cameras, bpy.data.lights,
                   bpy.data.images):
        for block in list(blocks):
            blocks.remove(block)
    if bpy.context.scene.objects:
        raise RuntimeError("the factory scene still holds objects: "
                           + ", ".join(o.name for o in bpy.context.scene.objects))


def import_mesh(path):
    expected = faces_in_ply(path)
    bpy.ops.import_mesh.ply(filepath=path)
    meshes = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    if len(meshes) != 1 or len(bpy.context.scene.objects) != 1:
        raise RuntimeError(f"{path}: expected one mesh object in the scene, found "
                           f"{[(o.name, o.type) for o in bpy.context.scene.objects]}")
    obj = meshes[0]
    obj.data.calc_loop_triangles()
    triangles = len(obj.data.loop_triangles)
    if triangles != expected:
        raise RuntimeError(f"{path}: the file's faces make {expected} triangles, the imported "
                           f"mesh has {triangles}")
    if not obj.data.uv_layers:
        raise RuntimeError(f"{path}: no texture coordinates")
    return obj, triangles


def material(obj, image, mode, distance):
    mat = bpy.data.materials.new("bake")
    mat.use_nodes = True
    nodes, links = mat.node_tree.nodes, mat.node_tree.links
    if mode == "inside":
        for node in list(nodes):
            nodes.remove(node)
        ao = nodes.new("ShaderNodeAmbientOcclusion")
        ao.inside = True
        # One ray per shader evaluation: with S samples a texel casts S rays, as ours does and
        # as the AO bake type does (the node's default of 16 would cast 16 S).
        ao.samples = 1
        ao.inputs["Distance"].default_value = distance
        emission = nodes.new("ShaderNodeEmission")
        emission.inputs["Strength"].default_value = 1.0
        output = nodes.new("ShaderNodeOutputMaterial")
        links.new(ao.outputs["AO"], emission.inputs["Color"])
        links.new(emission.outputs["Emission"], output.inputs["Surface"])
    texture = nodes.new("ShaderNodeTexImage")
    texture.image = image
    for node in nodes:
        node.select = False
    texture.select = True
    nodes.active = texture
    obj.data.materials.clear()
    obj.data.materials.append(mat)


def settings(scene, samples, distance):
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.render.threads_mode = "FIXED"
    scene.render.threads = THREADS
    scene.cycles.samples = samples
    scene.cycles.use_denoising = False
    scene.cycles.use_adaptive_sampling = False
    bake = scene.render.bake
    bake.target = "IMAGE_TEXTURES"
    bake.use_selected_to_active = False
    bake.margin = MARGIN
    # Each texel round the layout takes its nearest baked texel's value, as ours does.
    bake.margin_type = "EXTEND"
    bake.use_clear = False  # keep the magenta, so that texels the bake missed can be told
    if scene.world is None:
        scene.world = bpy.data.worlds.new("World")
    scene.world.light_settings.distance = distance
    if scene.render.threads != THREADS:
        raise RuntimeError(f"Cycles would run {scene.render.threads} threads, not {THREADS}")


def check(image, mode):
    """The baked texels: grey values in [0, 1] everywhere but the untouched magenta ones."""
    n = image.size[0] * image.size[1]
    pixels = array.array("f", bytes(4 * 4 * n))
    image.pixels.foreach_get(pixels)
    baked = nonzero = bad = 0
    total = 0.0
    for r, g, b in zip(pixels[0::4], pixels[1::4], pixels[2::4]):
        if (r, g, b) == BACKGROUND:
            continue
        if not (r == g == b and 0.0 <= r <= 1.0):
            bad += 1
            continue
        baked += 1
        total += r
        nonzero += r != 0.0
    print(f"cycles_bake.py: {baked} of {n} texels baked, {nonzero} of them not 0, mean "
          f"{total / max(baked, 1):.4f}", file=sys.stderr)
    if bad:
        raise RuntimeError(f"{bad} texels are neither grey in [0, 1] nor the background")
    if not baked:
        raise RuntimeError("the bake left every texel as it was")
    # Outward occlusion of a mesh that is not empty leaves some rays unoccluded. Inward, with
    # rays that cross the whole mesh, a closed mesh occludes every one and 0 is the answer.
    if mode == "ao" and not nonzero:
        raise RuntimeError("every baked texel is 0")


def main():
    args = arguments()
    empty_scene()
    obj, triangles = import_mesh(os.path.abspath(args.mesh))
    size = obj.dimensions.length
    distance = args.distance if args.distance is not None else DISTANCE_IN_SIZES * size
    image = bpy.data.images.new("bake", args.resolution, args.resolution, alpha=False,
                                float_buffer=True)
    image.generated_color = (*BACKGROUND, 1.0)
    # Occlusion is data, not colour. Blender 3.4 saves a float image of the "Linear" colour space
    # to OpenEXR encoded as sRGB (7/16 is written as 0.6926); as Non-Color the EXR holds what the
    # bake wrote into the image.
    image.colorspace_settings.name = "Non-Color"
    material(obj, image, args.mode, distance)
    scene = bpy.context.scene
    settings(scene, args.samples, distance)
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    print(f"cycles_bake.py: {args.mode} bake of {obj.name}, {triangles} triangles, size "
          f"{size:.3f}, occlusion distance {distance:.3f}", file=sys.stderr)

    start = time.perf_counter()
    result = bpy.ops.object.bake(type="AO" if args.mode == "ao" else "EMIT")
    seconds = time.perf_counter() - start
    if result != {"FINISHED"}:
        raise RuntimeError(f"the bake ended with {result}")

    check(image, args.mode)
    image.filepath_raw = os.path.abspath(args.exr)
    image.file_format = "OPEN_EXR"
    image.save()
    if not os.path.isfile(args.exr):
        raise RuntimeError(f"{args.exr} was not written")
    print(MARKER + json.dumps({
        "mode": args.mode, "mesh": os.path.splitext(os.path.basename(args.mesh))[0],
        "triangles": triangles, "resolution": args.resolution, "samples": args.samples,
        "seconds": round(seconds, 3)}), flush=True)


main()
