"""Blender mesh objects as the renderer's arrays: the evaluated mesh (modifiers applied), one vertex
per corner of each loop triangle (Blender keeps UVs and split normals per loop), in world space."""
import numpy as np


class BakeError(Exception):
    """Something in the scene that cannot be baked, said as the artist sees it."""


class MeshArrays:
    """positions (N, 3) and normals (N, 3) in world space, float64; uvs (N, 2) or None; triangles
    (M, 3), three corners of its own per triangle."""

    def __init__(self, name, positions, triangles, normals, uvs=None):
        self.name = name
        self.positions = positions
        self.triangles = triangles
        self.normals = normals
        self.uvs = uvs

    def mesh(self, vantrel):
        return vantrel.Mesh(positions=self.positions, triangles=self.triangles, uvs=self.uvs,
                            normals=self.normals, name=self.name)


def _read(collection, attribute, count, width, dtype):
    values = np.empty(count * width, dtype=dtype)
    collection.foreach_get(attribute, values)
    return values.reshape(count, width) if width > 1 else values


def uv_layer(obj, mesh, uv_map):
    """The UV map of `mesh` (of object `obj`) named `uv_map`, or its active one where the name is
    empty; BakeError when there is none such."""
    if not uv_map:
        if mesh.uv_layers.active is None:
            raise BakeError(f"'{obj.name}' has no UV map")
        return mesh.uv_layers.active
    layer = mesh.uv_layers.get(uv_map)
    if layer is None:
        names = ", ".join(f"'{layer.name}'" for layer in mesh.uv_layers) or "none"
        raise BakeError(f"'{obj.name}' has no UV map '{uv_map}' (its UV maps: {names})")
    return layer


def object_arrays(obj, depsgraph, with_uvs, uv_map=""):
    """The arrays of mesh object `obj` as `depsgraph` evaluates it, placed by its world matrix;
    with_uvs: the coordinates of its UV map `uv_map` too (its active one where that is empty;
    BakeError when it has none such)."""
    if obj is None:
        raise BakeError("no active object: select the mesh to bake")
    if obj.type != 'MESH':
        raise BakeError(f"'{obj.name}' is a {obj.type.lower()} object, not a mesh")
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    try:
        # By name: a layer's own reference does not outlive the calculations below.
        layer = uv_layer(obj, mesh, uv_map).name if with_uvs else None
        mesh.calc_loop_triangles()
        count = len(mesh.loop_triangles)
        if count == 0:
            raise BakeError(f"'{obj.name}' has no faces")
        mesh.calc_normals_split()
        corners = _read(mesh.loop_triangles, "loops", count, 3, np.int32).reshape(-1)
        vertex_of_loop = _read(mesh.loops, "vertex_index", len(mesh.loops), 1, np.int32)
        co = _read(mesh.vertices, "co", len(mesh.vertices), 3, np.float32)
        positions = co[vertex_of_loop[corners]].astype(np.float64)
        normals = _read(mesh.loops, "normal", len(mesh.loops), 3, np.float32)[corners]
        uvs = None
        if with_uvs:
            uvs = _read(mesh.uv_layers[layer].data, "uv", len(mesh.loops), 2, np.float32)
            uvs = uvs[corners].astype(np.float64)
    finally:
        evaluated.to_mesh_clear()

    matrix = np.array(obj.matrix_world, dtype=np.float64)
    linear = matrix[:3, :3]
    positions = positions @ linear.T + matrix[:3, 3]
    # Normals by the inverse transpose, at unit length again (a zero normal stays zero).
    normals = normals.astype(np.float64) @ np.linalg.inv(linear)
    length = np.linalg.norm(normals, axis=1, keepdims=True)
    normals = np.divide(normals, length, out=np.zeros_like(normals), where=length > 0)
    triangles = np.arange(3 * count, dtype=np.int64).reshape(count, 3)
    if np.linalg.det(linear) < 0:
        # A mirroring placement turns the winding over; turned back, each triangle still faces
        # the way its normals do.
        triangles = triangles[:, [0, 2, 1]]
    return MeshArrays(obj.name, positions, triangles, normals, uvs)


def merged(name, parts):
    """One model of several objects' arrays, in the order given (no UVs: the high model's are not
    baked into)."""
    offsets = np.cumsum([0] + [len(p.positions) for p in parts[:-1]])
    return MeshArrays(name,
                      np.concatenate([p.positions for p in parts]),
                      np.concatenate([p.triangles + o for p, o in zip(parts, offsets)]),
                      np.concatenate([p.normals for p in parts]))


def spans_tiles(uvs):
    """Whether texture coordinates leave the unit square, so that the bake is one of UDIM tiles."""
    return bool(np.any(uvs < 0.0) or np.any(uvs > 1.0))
