"""A bake from the scene's settings: what it takes from the scene (read on Blender's main thread,
into the renderer's meshes), the bake itself (on any thread, cancelled between tiles through its
progress callback) and its results made into images (on the main thread again)."""
import threading
import time
import warnings

import bpy

from . import meshes, module, results
from .meshes import BakeError


class BakeCancelled(Exception):
    """Raised by the progress callback to stop a bake between tiles."""


def split_fields(text):
    fields = [f.strip() for f in text.split(",") if f.strip()]
    if not fields:
        raise BakeError("no field to bake: name at least one, such as backDistance")
    return fields


def save_path(settings):
    """The map path of the settings as a file system path, or None."""
    path = settings.save_path.strip()
    if not path:
        return None
    if path.startswith("//") and not bpy.data.filepath:
        raise BakeError(f"the map path {path} is relative to the .blend file, which has not "
                        "been saved: save it first or give an absolute path")
    return bpy.path.abspath(path)


class Bake:
    """One bake of the active object, prepared from the scene (BakeError for what cannot be
    baked), run by run() and made into images by finish()."""

    def __init__(self, context, settings):
        self.vantrel = module.vantrel()
        obj = context.view_layer.objects.active
        depsgraph = context.evaluated_depsgraph_get()
        # The UV map chosen is handed over as the mesh's one set of coordinates.
        low = meshes.object_arrays(obj, depsgraph, with_uvs=True, uv_map=settings.uv_map)
        self.object_name = obj.name
        self.fields = split_fields(settings.fields)
        self.save_path = save_path(settings)
        self.dither = settings.dither
        self.connect = settings.connect
        self.udim = meshes.spans_tiles(low.uvs)
        options = dict(resolution=tuple(settings.resolution), samples=settings.samples,
                       spread=settings.spread, distribution=settings.distribution,
                       padding="all" if settings.padding_all else settings.padding,
                       udim=self.udim, channels=self.fields, rays_see=settings.rays_see)
        if settings.selected_to_active:
            cage = settings.cage_object if settings.use_cage else None
            others = sorted((o for o in context.selected_objects
                             if o != obj and o != cage and o.type == 'MESH'),
                            key=lambda o: o.name)
            if not others:
                raise BakeError("selected to active: select the high model's mesh objects as "
                                f"well as '{obj.name}', the active one")
            high = [meshes.object_arrays(o, depsgraph, with_uvs=False) for o in others]
            if settings.match_names or settings.rays_see != "all":
                # Parts by their objects' names: what names are matched by and rays see by.
                options["high"] = high
            else:
                options["high"] = meshes.merged("+".join(o.name for o in others), high)
            if settings.match_names:
                options["match_names"] = True
            if settings.use_cage:
                if cage is None:
                    raise BakeError("no cage object chosen")
                options["cage"] = meshes.object_arrays(cage, depsgraph, with_uvs=False)
                # The cage is the active object's own, whatever its name: it takes that name.
                options["cage"].name = obj.name
            if settings.use_front:
                options["front"] = settings.front
            if settings.use_rear:
                options["rear"] = settings.rear
        # The renderer's meshes, made here while the scene's data may be read.
        self.low = low
        self.options = {k: self._meshes(v) for k, v in options.items()}
        self.mesh = low.mesh(self.vantrel)
        self.fraction = 0.0
        self.result = None
        self.error = None
        self.warnings = []
        self.seconds = 0.0
        self._cancel = threading.Event()
        self._thread = None

    def _meshes(self, value):
        """The renderer's mesh of arrays, or a list of them; any other value as it is."""
        if isinstance(value, meshes.MeshArrays):
            return value.mesh(self.vantrel)
        if isinstance(value, list) and value and isinstance(value[0], meshes.MeshArrays):
            return [v.mesh(self.vantrel) for v in value]
        return value

    # The bake itself: run() on this thread, or start() on a thread of its own.
    def _progress(self, fraction):
        self.fraction = fraction
        if self._cancel.is_set():
            raise BakeCancelled()

    def run(self):
        started = time.monotonic()
        try:
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                self.result = self.vantrel.bake(self.mesh, progress=self._progress,
                                                **self.options)
            self.warnings = [str(w.message) for w in caught]
        except BaseException as e:  # noqa: B902 - KeyboardInterrupt and cancelling too
            self.error = e
        self.seconds = time.monotonic() - started

    def start(self):
        self._thread = threading.Thread(target=self.run, name="vantrel bake", daemon=True)
        self._thread.start()

    def running(self):
        return self._thread is not None and self._thread.is_alive()

    def cancel(self):
        self._cancel.set()

    @property
    def cancelled(self):
        return self._cancel.is_set() or isinstance(self.error, (BakeCancelled, KeyboardInterrupt))

    def finish(self):
        """After run(): the maps written and the images made, on Blender's main thread. Returns
        the images; raises the bake's error, BakeCancelled when it was cancelled."""
        if self.cancelled:
            raise BakeCancelled()
        if self.error is not None:
            raise self.error
        if self.save_path:
            self.written = results.write_maps(self.vantrel, self.save_path, self.result, self.udim,
                                              self.dither)
        images = results.make_images(self.vantrel, self.object_name, self.result, self.udim)
        self.connected = None
        if self.connect:
            obj = bpy.data.objects.get(self.object_name)
            if obj is not None:
                self.connected = results.connect(obj, images)
        return images
