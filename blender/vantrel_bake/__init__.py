"""vantrel Bake: thickness and proximity maps of the active mesh object, baked by the vantrel
renderer (its Python module, installed beside this add-on) into Blender images.

Properties editor > Render > vantrel Bake, or bpy.ops.object.vantrel_bake() with the settings in
bpy.context.scene.vantrel_bake.
"""

bl_info = {
    "name": "vantrel Bake",
    "author": "vantrel",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "Properties > Render > vantrel Bake",
    "description": "Bakes thickness and proximity maps of the active mesh with the vantrel "
                   "renderer into float images",
    "category": "Render",
}

if "ui" in locals():  # reloaded (F8, or disabled and enabled again)
    import importlib
    importlib.reload(module)  # noqa: F821
    importlib.reload(meshes)  # noqa: F821
    importlib.reload(results)  # noqa: F821
    importlib.reload(job)  # noqa: F821
    importlib.reload(ui)  # noqa: F821
else:
    from . import module, meshes, results, job, ui  # noqa: F401


def register():
    ui.register()


def unregister():
    ui.unregister()
