"""The settings (scene.vantrel_bake), the operator (object.vantrel_bake) and the panel in the
Properties editor's Render tab."""
import bpy
from bpy.props import (BoolProperty, EnumProperty, FloatProperty, IntProperty,
                       IntVectorProperty, PointerProperty, StringProperty)

from . import job, module
from .meshes import BakeError


class VantrelBakeSettings(bpy.types.PropertyGroup):
    fields: StringProperty(
        name="Fields", default="backDistance",
        description="Result fields to bake, separated by commas, one image each (backDistance, "
                    "frontDistance, signedDistance, hitColor, hitPoint, hitVector, hitNormal, "
                    "hitDerivU, hitDerivV, position, objectId, coverage)")
    resolution: IntVectorProperty(
        name="Resolution", size=2, default=(1024, 1024), min=1, max=65536,
        description="Texels of each image (of each UDIM tile), across and down")
    samples: IntProperty(name="Samples", default=16, min=1, max=1024,
                         description="Sample positions per texel, spread evenly over it")
    spread: FloatProperty(
        name="Spread", default=0.0, min=0.0, max=180.0, precision=1,
        description="Full opening angle in degrees of the cone of probe directions round the "
                    "normal (0: along the normal; 180: the whole hemisphere)")
    distribution: EnumProperty(
        name="Distribution",
        items=[("uniform", "Uniform", "Directions uniform in solid angle within the cone"),
               ("cosine", "Cosine", "Directions cosine-weighted towards the normal")],
        default="uniform")
    padding: IntProperty(name="Padding", default=8, min=0, max=64,
                         description="Texels filled round the UV islands with the values of the "
                                     "nearest covered texel, never across islands")
    padding_all: BoolProperty(name="Fill Image", default=False,
                              description="Pad every texel of the image, however far")
    uv_map: StringProperty(
        name="UV Map", default="",
        description="The active object's UV map to bake into (empty: its active UV map)")
    rays_see: EnumProperty(
        name="Rays See",
        items=[("all", "All", "The shader's rays hit every mesh of the model shaded (the high "
                "model's objects with Selected to Active)"),
               ("mesh", "Own Mesh", "The shader's rays hit only the object the shaded point lies "
                "on: a part's own thickness, whatever lies inside it or touches it"),
               ("group", "Name Group", "The shader's rays hit only the objects of the shaded "
                "point's name (without _low, _high, _cage and .001)")],
        default="all")
    selected_to_active: BoolProperty(
        name="Selected to Active", default=False,
        description="Bake the other selected mesh objects (one high model) into the active "
                    "object's UV layout")
    match_names: BoolProperty(
        name="Match by Name", default=False,
        description="Project only onto the selected objects of the active object's name "
                    "(without _low, _high, _cage and .001), and let the shader's rays see those "
                    "alone: a part baked in place as if it stood apart")
    use_cage: BoolProperty(name="Cage", default=False,
                           description="Project from a cage object instead of along the normals")
    cage_object: PointerProperty(
        name="Cage Object", type=bpy.types.Object, poll=lambda self, o: o.type == 'MESH',
        description="The active object pushed outward, its faces in the same order")
    use_front: BoolProperty(name="Front", default=False,
                            description="Set how far outward the high model is looked for "
                                        "(default: 1% of the active object's size)")
    front: FloatProperty(name="Front", default=0.1, min=0.0, unit='LENGTH',
                         description="How far outward from the active object the high model is "
                                     "looked for")
    use_rear: BoolProperty(name="Rear", default=False,
                           description="Set how far inward the high model is looked for "
                                       "(default: 1% of the active object's size)")
    rear: FloatProperty(name="Rear", default=0.1, min=0.0, unit='LENGTH',
                        description="How far inward (with a cage: beyond the active object) the "
                                    "high model is looked for")
    save_path: StringProperty(
        name="Save Maps", default="", subtype='FILE_PATH',
        description="Also write each field's map here (.exr keeps the values; .png, .tif, .tga "
                    "map them onto integers); <UDIM> is the tile, <field> the field")
    dither: BoolProperty(
        name="Dither", default=False,
        description="Dither the saved maps' integer formats by less than half a step before "
                    "rounding, so that gradients do not band (float formats keep the values)")
    connect: BoolProperty(
        name="Add Image Nodes", default=False,
        description="Add an Image Texture node with each baked image to the active material, "
                    "unconnected")


def _report_done(operator, bake, images):
    for warning in bake.warnings:
        operator.report({'WARNING'}, warning)
    if bake.connect and bake.connected is None:
        operator.report({'WARNING'}, f"'{bake.object_name}' has no active material: "
                                     "no image node added")
    names = ", ".join(image.name for image in images)
    operator.report({'INFO'}, f"Baked {names} in {bake.seconds:.1f} s")


def _failure(e):
    """What a failed bake says: the renderer's own message for what it refuses."""
    if isinstance(e, (BakeError, module.ModuleMissing, ValueError, OSError)):
        return str(e)
    return f"{type(e).__name__}: {e}"


class OBJECT_OT_vantrel_bake(bpy.types.Operator):
    """Bake the active mesh object's maps with the vantrel renderer"""
    bl_idname = "object.vantrel_bake"
    bl_label = "Bake with vantrel"
    bl_options = {'REGISTER'}

    _running = False  # one bake at a time

    @classmethod
    def poll(cls, context):
        return not OBJECT_OT_vantrel_bake._running and context.scene is not None

    def _prepare(self, context):
        try:
            return job.Bake(context, context.scene.vantrel_bake)
        except Exception as e:
            self.report({'ERROR'}, _failure(e))
            return None

    def _finish(self, bake):
        try:
            images = bake.finish()
        except (job.BakeCancelled, KeyboardInterrupt):
            self.report({'WARNING'}, "Bake cancelled")
            return {'CANCELLED'}
        except Exception as e:
            self.report({'ERROR'}, _failure(e))
            return {'CANCELLED'}
        _report_done(self, bake, images)
        return {'FINISHED'}

    def execute(self, context):
        """The bake on this thread, to its end (scripts and background mode)."""
        bake = self._prepare(context)
        if bake is None:
            return {'CANCELLED'}
        bake.run()
        return self._finish(bake)

    def invoke(self, context, event):
        """The bake on a thread of its own, followed by a timer: progress in the status bar, Esc
        cancels it between tiles."""
        if bpy.app.background or context.window is None:
            return self.execute(context)
        self._bake = self._prepare(context)
        if self._bake is None:
            return {'CANCELLED'}
        OBJECT_OT_vantrel_bake._running = True
        self._bake.start()
        wm = context.window_manager
        self._timer = wm.event_timer_add(0.1, window=context.window)
        wm.progress_begin(0.0, 1.0)
        wm.modal_handler_add(self)
        self._status(context)
        return {'RUNNING_MODAL'}

    def _status(self, context):
        bake = self._bake
        if bake._cancel.is_set():
            text = f"vantrel: cancelling the bake of {bake.object_name}..."
        else:
            text = (f"vantrel: baking {bake.object_name}, {100.0 * bake.fraction:.0f}%"
                    "  (Esc to cancel)")
        context.workspace.status_text_set(text)
        context.window_manager.progress_update(bake.fraction)

    def modal(self, context, event):
        if event.type == 'ESC' and event.value == 'PRESS':
            self._bake.cancel()
            self._status(context)
            return {'RUNNING_MODAL'}
        if event.type != 'TIMER':
            return {'PASS_THROUGH'}
        if self._bake.running():
            self._status(context)
            return {'PASS_THROUGH'}
        wm = context.window_manager
        wm.event_timer_remove(self._timer)
        wm.progress_end()
        context.workspace.status_text_set(None)
        OBJECT_OT_vantrel_bake._running = False
        return self._finish(self._bake)

    def cancel(self, context):
        # Blender ends the operator (a file loaded, the window closed): the bake stops too.
        self._bake.cancel()
        context.window_manager.event_timer_remove(self._timer)
        context.window_manager.progress_end()
        OBJECT_OT_vantrel_bake._running = False


class RENDER_PT_vantrel_bake(bpy.types.Panel):
    bl_label = "vantrel Bake"
    bl_space_type = 'PROPERTIES'
    bl_region_type = 'WINDOW'
    bl_context = "render"
    bl_options = {'DEFAULT_CLOSED'}

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.use_property_decorate = False
        settings = context.scene.vantrel_bake
        try:
            module.vantrel()
        except module.ModuleMissing as e:
            layout.label(text="The vantrel module was not found", icon='ERROR')
            layout.label(text=str(e)[:120])
        layout.operator(OBJECT_OT_vantrel_bake.bl_idname, icon='RENDER_STILL')
        layout.prop(settings, "fields")
        col = layout.column(align=True)
        col.prop(settings, "resolution", index=0, text="Resolution X")
        col.prop(settings, "resolution", index=1, text="Y")
        layout.prop(settings, "samples")
        layout.prop(settings, "spread")
        row = layout.row()
        row.active = settings.spread > 0.0
        row.prop(settings, "distribution")
        row = layout.row()
        row.active = not settings.padding_all
        row.prop(settings, "padding")
        layout.prop(settings, "padding_all")
        obj = context.view_layer.objects.active
        if obj is not None and obj.type == 'MESH':
            layout.prop_search(settings, "uv_map", obj.data, "uv_layers")
        else:
            layout.prop(settings, "uv_map")
        layout.prop(settings, "rays_see")


class RENDER_PT_vantrel_bake_selected(bpy.types.Panel):
    bl_label = "Selected to Active"
    bl_space_type = 'PROPERTIES'
    bl_region_type = 'WINDOW'
    bl_context = "render"
    bl_parent_id = "RENDER_PT_vantrel_bake"
    bl_options = {'DEFAULT_CLOSED'}

    def draw_header(self, context):
        self.layout.prop(context.scene.vantrel_bake, "selected_to_active", text="")

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.use_property_decorate = False
        settings = context.scene.vantrel_bake
        layout.active = settings.selected_to_active
        layout.prop(settings, "match_names")
        layout.prop(settings, "use_cage")
        row = layout.row()
        row.active = settings.use_cage
        row.prop(settings, "cage_object")
        for name in ("front", "rear"):
            row = layout.row(heading=name.title())
            row.prop(settings, "use_" + name, text="")
            sub = row.row()
            sub.active = getattr(settings, "use_" + name)
            sub.prop(settings, name, text="")


class RENDER_PT_vantrel_bake_output(bpy.types.Panel):
    bl_label = "Output"
    bl_space_type = 'PROPERTIES'
    bl_region_type = 'WINDOW'
    bl_context = "render"
    bl_parent_id = "RENDER_PT_vantrel_bake"

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.use_property_decorate = False
        settings = context.scene.vantrel_bake
        layout.prop(settings, "save_path")
        row = layout.row()
        row.active = bool(settings.save_path.strip())
        row.prop(settings, "dither")
        layout.prop(settings, "connect")


classes = (VantrelBakeSettings, OBJECT_OT_vantrel_bake, RENDER_PT_vantrel_bake,
           RENDER_PT_vantrel_bake_selected, RENDER_PT_vantrel_bake_output)


def register():
    for cls in classes:
        bpy.utils.register_class(cls)
    bpy.types.Scene.vantrel_bake = PointerProperty(type=VantrelBakeSettings)


def unregister():
    del bpy.types.Scene.vantrel_bake
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
