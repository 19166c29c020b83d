"""The README's picture of the add-on at work: the duck from assimp-testmodels imported into
Blender, its thickness map baked by the add-on (installed in PREFIX) and shown on its material
through a colour ramp, rendered by Eevee.

    blender -b --factory-startup --python-exit-code 1 --python blender/doc/render_picture.py -- \
        PREFIX blender/doc/duck-thickness-blender.png
"""
import math
import os
import sys

import bpy
import mathutils

prefix, output = sys.argv[sys.argv.index("--") + 1:][:2]
sys.path.insert(0, os.path.join(prefix, "share", "vantrel", "blender"))
import vantrel_bake  # noqa: E402

vantrel_bake.register()
scene = bpy.context.scene
for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj)
bpy.ops.wm.collada_import(filepath="/usr/share/assimp/models/Collada/duck.dae")
for obj in list(bpy.data.objects):
    if obj.type != 'MESH':
        bpy.data.objects.remove(obj)
duck = bpy.data.objects["LOD3sp"]
duck.select_set(True)
bpy.context.view_layer.objects.active = duck

settings = scene.vantrel_bake
settings.resolution = (1024, 1024)
settings.samples = 16
settings.fields = "backDistance"
settings.connect = True
if bpy.ops.object.vantrel_bake() != {'FINISHED'}:
    sys.exit("the bake failed")

# The map through a ramp from dark blue (0) to yellow (1.9), as the renderer's pictures show it.
tree = duck.active_material.node_tree
nodes, links = tree.nodes, tree.links
texture = next(n for n in nodes if n.type == 'TEX_IMAGE' and n.image
               and n.image.name == "LOD3sp_backDistance")
scale = nodes.new("ShaderNodeMapRange")
scale.inputs["From Max"].default_value = 1.9
ramp = nodes.new("ShaderNodeValToRGB")
stops = [(0.0, (0.267, 0.005, 0.329)), (0.25, (0.229, 0.322, 0.546)),
         (0.5, (0.128, 0.567, 0.551)), (0.75, (0.369, 0.789, 0.383)),
         (1.0, (0.993, 0.906, 0.144))]
ramp.color_ramp.elements[0].position, ramp.color_ramp.elements[1].position = 0.0, 1.0
while len(ramp.color_ramp.elements) < len(stops):
    ramp.color_ramp.elements.new(0.5)
for element, (position, colour) in zip(ramp.color_ramp.elements, stops):
    element.position = position
    # The ramp's colours are display colours: linear for the shader.
    element.color = tuple(c ** 2.2 for c in colour) + (1.0,)
shader = next(n for n in nodes if n.type == 'BSDF_PRINCIPLED')
links.new(texture.outputs["Color"], scale.inputs["Value"])
links.new(scale.outputs["Result"], ramp.inputs["Fac"])
links.new(ramp.outputs["Color"], shader.inputs["Base Color"])
links.new(ramp.outputs["Color"], shader.inputs["Emission"])
shader.inputs["Emission Strength"].default_value = 0.6
shader.inputs["Roughness"].default_value = 0.6
shader.inputs["Specular"].default_value = 0.2

# Camera and light round the duck's bounds.
corners = [duck.matrix_world @ mathutils.Vector(c) for c in duck.bound_box]
centre = sum(corners, mathutils.Vector()) / 8
radius = max((c - centre).length for c in corners)
camera = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
scene.collection.objects.link(camera)
camera.data.lens = 50
direction = mathutils.Vector((0.9, -1.0, 0.45)).normalized()
camera.location = centre + direction * radius * 3.1
camera.rotation_euler = (centre - camera.location).to_track_quat('-Z', 'Y').to_euler()
scene.camera = camera
sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", 'SUN'))
sun.data.energy = 2.5
sun.rotation_euler = (math.radians(40), math.radians(-20), math.radians(-30))
scene.collection.objects.link(sun)
scene.world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.05, 0.05, 0.06, 1)
scene.world.node_tree.nodes["Background"].inputs["Strength"].default_value = 1.0

scene.render.engine = 'BLENDER_EEVEE'
scene.eevee.taa_render_samples = 32
scene.view_settings.view_transform = 'Standard'
scene.render.resolution_x, scene.render.resolution_y = 720, 540
scene.render.resolution_percentage = 100
scene.render.image_settings.file_format = 'PNG'
scene.render.filepath = os.path.abspath(output)
bpy.ops.render.render(write_still=True)
