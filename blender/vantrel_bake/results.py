"""A finished bake's arrays as Blender images (float, Non-Color, packed into the .blend), as map
files (vantrel.write_map) and as Image Texture nodes. Nothing here is made before the bake has
succeeded, and a failure part of the way removes whatever it had made."""
import os
import shutil
import tempfile

import bpy
import numpy as np

from .meshes import BakeError


def rgba(values):
    """A field's array (H, W) or (H, W, k), row 0 the image's top, as RGBA float32 in the same
    row order: one number is grey, a vector RGB, a colour RGBA; alpha 1 where the field has none."""
    values = np.asarray(values, dtype=np.float32)
    if values.ndim == 2:
        values = values[:, :, None]
    height, width, components = values.shape
    out = np.ones((height, width, 4), dtype=np.float32)
    if components == 1:
        out[:, :, :3] = values
    else:
        out[:, :, :components] = values[:, :, :4]
        out[:, :, components:3] = 0.0
    return out


def blender_rows(values):
    """RGBA rows as Blender stores an image's pixels: the bottom row (v = 0) first."""
    return np.ascontiguousarray(rgba(values)[::-1])


def _single_image(name, values):
    height, width = values.shape[:2]
    image = bpy.data.images.new(name, width, height, alpha=True, float_buffer=True, is_data=True)
    try:
        image.pixels.foreach_set(blender_rows(values).reshape(-1))
        image.pack()  # kept in the .blend as a float EXR
    except BaseException:
        bpy.data.images.remove(image)
        raise
    return image


def _tiled_image(vantrel, name, tiles, folder):
    """One UDIM image of every tile's array. Blender's Python cannot set a tile's pixels, so the
    tiles go through float EXR files in `folder`, which the image loads and packs."""
    pattern = os.path.join(folder, f"{bpy.path.clean_name(name)}.<UDIM>.exr")
    for tile, values in tiles.items():
        vantrel.write_map(rgba(values), pattern, tile=tile)
    image = bpy.data.images.load(pattern.replace("<UDIM>", str(min(tiles))))
    try:
        image.source = 'TILED'  # finds every tile's file
        image.colorspace_settings.name = 'Non-Color'
        found = sorted(t.number for t in image.tiles)
        if found != sorted(tiles):
            raise BakeError(f"the UDIM image {name} holds tiles {found}, not {sorted(tiles)}")
        image.pack()
        image.name = name
    except BaseException:
        bpy.data.images.remove(image)
        raise
    return image


def field_path(path, field, several):
    """The file a field's map goes to: `<field>` in `path` is the field's name; without it, when
    several fields are baked, "_" and the name go before <UDIM> (and the separator before it) or
    else before the extension: thick.<UDIM>.png -> thick_backDistance.<UDIM>.png."""
    if "<field>" in path:
        return path.replace("<field>", field)
    if not several:
        return path
    at = path.find("<UDIM>")
    if at < 0:
        stem, extension = os.path.splitext(path)
        return f"{stem}_{field}{extension}"
    if at > 0 and path[at - 1] in "._-":
        at -= 1
    return f"{path[:at]}_{field}{path[at:]}"


def _shared_range(arrays):
    """The one range a field's integer maps take over all its UDIM tiles, as write_map would take
    it for one image, so that the tiles of a set agree: numbers from 0 (or the smallest below 0) to
    the largest, vectors -m to m. Colours take 0 to 1 in every tile already: None."""
    first = np.asarray(arrays[0])
    components = 1 if first.ndim == 2 else first.shape[2]
    if components == 4:
        return None
    if components == 1:
        low = min(0.0, min(float(np.min(a)) for a in arrays))
        high = max(float(np.max(a)) for a in arrays)
    else:
        high = max(float(np.max(np.abs(a))) for a in arrays)
        low = -high
    return (low, high) if high > low else None


def write_maps(vantrel, path, result, udim, dither=False):
    """Writes each field's map (every tile's) through vantrel.write_map, its integer formats
    dithered with `dither`; returns the files."""
    fields = list(next(iter(result.values())) if udim else result)
    written = []
    for field in fields:
        target = field_path(path, field, len(fields) > 1)
        if udim:
            arrays = [maps[field] for maps in result.values()]
            shared = _shared_range(arrays) if len(arrays) > 1 else None
            for tile, maps in result.items():
                vantrel.write_map(maps[field], target, tile=tile, range=shared, dither=dither)
                written.append(target.replace("<UDIM>", str(tile)))
        else:
            # The unit square is tile 1001, for a path written with <UDIM>.
            vantrel.write_map(result[field], target, tile=1001 if "<UDIM>" in target else None,
                              dither=dither)
            written.append(target.replace("<UDIM>", "1001"))
    return written


def make_images(vantrel, object_name, result, udim):
    """One image per field, named <object>_<field>: a UDIM image of every tile with `udim`.
    Images of those names that were there already are replaced, their users (nodes) taking the
    new ones. All or none: a failure removes the images made so far and leaves the old ones."""
    fields = list(next(iter(result.values())) if udim else result)
    made = []
    folder = tempfile.mkdtemp(prefix="vantrel-bake-") if udim else None
    try:
        for field in fields:
            name = f"{object_name}_{field}"
            if udim:
                tiles = {tile: maps[field] for tile, maps in result.items()}
                image = _tiled_image(vantrel, name, tiles, folder)
            else:
                image = _single_image(name, result[field])
            made.append((name, image))
    except BaseException:
        for _, image in made:
            bpy.data.images.remove(image)
        raise
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)
    images = []
    for name, image in made:
        old = bpy.data.images.get(name)
        if old is not None and old != image:
            old.user_remap(image)
            bpy.data.images.remove(old)
        image.name = name
        image.use_fake_user = True  # kept when the .blend is saved, used by a node or not
        images.append(image)
    return images


def connect(obj, images):
    """An Image Texture node for each image in `obj`'s active material, unlinked, for the artist to
    wire, unless a node there shows it already (a bake made again). Returns how many were added,
    or None when the object has no active material with nodes."""
    material = obj.active_material
    if material is None:
        return None
    if not material.use_nodes:
        material.use_nodes = True
    tree = material.node_tree
    shown = {n.image for n in tree.nodes if n.type == 'TEX_IMAGE'}
    left = min((n.location.x for n in tree.nodes), default=0.0)
    top = max((n.location.y for n in tree.nodes), default=0.0)
    added = 0
    for image in images:
        if image in shown:
            continue
        node = tree.nodes.new("ShaderNodeTexImage")
        node.image = image
        node.label = image.name
        node.location = (left - 360.0, top - 280.0 * added)
        added += 1
        tree.nodes.active = node
    return added
