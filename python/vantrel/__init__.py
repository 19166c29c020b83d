"""vantrel: thickness and proximity maps baked and rendered with the vantrel shader plug-in.

    import vantrel
    low = vantrel.Mesh.load("asset.fbx")            # any format assimp reads
    low = vantrel.Mesh(positions=P, triangles=T, uvs=UV, normals=N)   # numpy arrays
    low = vantrel.Mesh(positions=P, triangles=T, uvs=[UV0, UV1], name="Bolt_low")  # two UV sets
    maps = vantrel.bake(low, resolution=1024)
    maps = vantrel.bake([bolt_low, nut_low], high=[bolt_high, nut_high], match_names=True,
                        rays_see="mesh", uv_set=1)   # parts in place, matched by name
    maps["backDistance"]                            # float32 array (H, W): the thickness map
    maps["hitNormal"]                               # (H, W, 3); colours (H, W, 4)
    tiles = vantrel.bake(low, udim=True)            # {1001: {"backDistance": ...}, ...}
    image = vantrel.render(low, width=640, height=400)
    vantrel.write_map(maps["backDistance"], "thick.png", range=(0, 2), depth=8, dither=True)

Every keyword is the option of `vantrel-render` (or `vantrel-render bake`) of the same name,
with '_' for '-', and takes the same values, defaults and checks: a value the command line
refuses raises ValueError with the command line's message. A file that cannot be used (a mesh,
the plug-in, a map that cannot be written) raises vantrel.InputError, a subclass of OSError whose
`filename` names the file. Row 0 of every array is the image's top: v = 1 in a bake, as in the
EXR image. The arrays are views of one block of memory per image, handed over without a copy.

The shading runs on the renderer's own threads with the interpreter released; `progress` is
called with the fraction done between tiles, and Ctrl-C stops the job between tiles and raises
KeyboardInterrupt.
"""
import os

from ._vantrel import InputError, Mesh, write_map, _defaults, _joined, _run, _GIVEN_MESH

__all__ = ["Mesh", "InputError", "bake", "render", "write_map", "DEFAULTS"]

# The renderer's own defaults, which the keywords below take.
DEFAULTS = _defaults()


def _text(value):
    """A keyword's value as the command line writes it."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, (list, tuple)):
        return ",".join(_text(v) for v in value)
    if isinstance(value, os.PathLike):
        return os.fspath(value)
    return str(value)


class _Arguments:
    """A command line being made from keywords, with the meshes given in memory."""

    def __init__(self, mode):
        self.words = [mode] if mode else []
        self.given = {}

    def option(self, name, value):
        if value is not None:
            self.words += [name, _text(value)]

    def flag(self, name, value):
        if value:
            self.words.append(name)

    def model(self, name, mesh):
        if mesh is None:
            return
        if isinstance(mesh, (list, tuple)):
            # One model of several parts, each a Mesh (or a file) with its own name.
            parts = [Mesh.load(os.fspath(m)) if isinstance(m, (str, os.PathLike)) else m
                     for m in mesh]
            if not all(isinstance(m, Mesh) for m in parts):
                raise ValueError(f"{name}: expects paths or vantrel.Mesh objects in a list")
            mesh = _joined(parts)
        if isinstance(mesh, Mesh):
            place = f"{_GIVEN_MESH}{len(self.given) + 1}>"
            self.given[place] = mesh
            self.words += [name, place]
        elif isinstance(mesh, (str, os.PathLike)):
            self.words += [name, os.fspath(mesh)]
        else:
            raise ValueError(f"{name}: expects a path or a vantrel.Mesh, not {type(mesh).__name__}")

    def settings(self, values, option):
        for name, value in (values or {}).items():
            self.words += [option, f"{name}={_text(value)}"]

    def shader(self, plugin, declaration, settings, connections):
        self.option("--plugin", plugin)
        self.option("--declaration", declaration)
        self.settings(settings, "--set")
        self.settings(connections, "--connect")

    def run(self, channels, progress):
        if channels is not None:
            if isinstance(channels, str):
                channels = [channels]
            self.option("--channels", list(channels))
        return _run(self.words, self.given, progress)


def bake(mesh, *, resolution=DEFAULTS["resolution"], samples=DEFAULTS["samples"],
         spread=DEFAULTS["spread"], distribution=DEFAULTS["distribution"],
         padding=DEFAULTS["padding"], high=None,
         cage=None, front=None, rear=None, match_names=False, rays_see=DEFAULTS["rays_see"],
         uv_set=DEFAULTS["uv_set"], udim=False, tiles=None, set=None, connect=None,
         channels=None, threads=DEFAULTS["threads"], progress=None, plugin=None,
         declaration=None):
    """Bakes the shader into the texture space of `mesh` (a path or a Mesh): every result field,
    `position`, `objectId` and `coverage`, each a float32 array of resolution x resolution texels
    (or `resolution=(W, H)`), by field name. With `udim=True`, one such dict per UDIM tile, by
    tile number (`tiles` a list of tiles or "1001,1003-1005" bakes only those). `high` (a path or
    a Mesh) is baked into `mesh`'s texture space, projected along its normals within `front` and
    `rear`, or from `cage`. `mesh`, `high` and `cage` may each be a list of Meshes (or paths):
    one model of those parts, each with its name; `match_names=True` projects each part of `mesh`
    onto the parts of `high` (through those of `cage`) of its name alone. `rays_see` ("all",
    "mesh" or "group") is what the shader's rays can hit; `uv_set` the texture-coordinate set
    baked into. `set` sets shader parameters by name ({"traceFront": True, "frontRange": 2.0}),
    `connect` connects them to built-in shaders; `channels` keeps only the fields (or channels)
    named. The defaults are the command line's (vantrel.DEFAULTS)."""
    a = _Arguments("bake")
    a.model("--mesh", mesh)
    if isinstance(resolution, (list, tuple)) and len(resolution) == 2:
        resolution = f"{_text(resolution[0])}x{_text(resolution[1])}"
    a.option("--resolution", resolution)
    a.option("--samples", samples)
    a.option("--spread", spread)
    a.option("--distribution", distribution)
    a.option("--padding", padding)
    a.model("--high", high)
    a.model("--cage", cage)
    a.option("--front", front)
    a.option("--rear", rear)
    a.flag("--match-names", match_names)
    a.option("--rays-see", rays_see)
    a.option("--uv-set", uv_set)
    a.flag("--udim", udim)
    a.option("--tiles", tiles)
    a.option("--threads", threads)
    a.shader(plugin, declaration, set, connect)
    return a.run(channels, progress)


def render(mesh=None, *, width=DEFAULTS["width"], height=DEFAULTS["height"],
           samples=DEFAULTS["samples"], spread=DEFAULTS["spread"],
           distribution=DEFAULTS["distribution"], rays_see=DEFAULTS["rays_see"],
           ground=False, camera_position=None, camera_target=None, camera_up=None, fov=None,
           turntable=None, frames=None, set=None, connect=None, channels=None,
           threads=DEFAULTS["threads"], progress=None, plugin=None, declaration=None):
    """Renders `mesh` (a path or a Mesh; None: the built-in scene) with the shader on every
    surface, seen by the camera the command line places (or `camera_position`, `camera_target`,
    `camera_up`, `fov`, `turntable`): every result field, `position`, `objectId` and `coverage`,
    each a float32 array of height x width pixels, by field name. With `frames=N`, a turntable: one
    such dict per frame, by frame number. `rays_see` is what the shader's rays can hit, as in
    bake()."""
    a = _Arguments(None)
    a.model("--mesh", mesh)
    a.option("--width", width)
    a.option("--height", height)
    a.option("--samples", samples)
    a.option("--spread", spread)
    a.option("--distribution", distribution)
    a.option("--rays-see", rays_see)
    a.flag("--ground", ground)
    a.option("--camera-position", camera_position)
    a.option("--camera-target", camera_target)
    a.option("--camera-up", camera_up)
    a.option("--fov", fov)
    a.option("--turntable", turntable)
    a.option("--frames", frames)
    a.option("--threads", threads)
    a.shader(plugin, declaration, set, connect)
    return a.run(channels, progress)
