// A scene as the plug-in's host functions see it: its spaces against the renderer's internal
// space, its meshes placed there, the ray tracer over them, and the context every render state
// points to. The internal space is a camera's (render_spaces.h); `internalToWorld` says where it
// stands: the camera of a render, or for a bake the camera that would frame the model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hosting/render_states.h"
#include "hosting/shader_instance.h"
#include "scene/ray_tracer.h"
#include "scene/render_spaces.h"
#include "scene/scene.h"
#include "scene/triangle_surfaces.h"

class HostedScene {
   public:
    // Places the scene's meshes in internal space, unless `placed` holds them already (a bake
    // places its mesh first, to read its texture space where it will stay). The plug-in's rays
    // from an object see the meshes of its label in `sightLabels` (by object; empty: every mesh).
    // Throws std::runtime_error when a mesh cannot be placed or the ray tracer cannot take the
    // scene.
    HostedScene(Scene scene, const Affine& internalToWorld, const ShaderInstance& instance,
                std::unique_ptr<const TriangleSurfaces> placed = nullptr,
                std::vector<uint32_t> sightLabels = {});
    HostedScene(const HostedScene&) = delete;
    HostedScene& operator=(const HostedScene&) = delete;

    const Scene& scene() const { return scene_; }
    const RenderSpaces& spaces() const { return spaces_; }
    const RayTracer& tracer() const { return tracer_; }
    const RenderContext& context() const { return context_; }

   private:
    Scene scene_;
    RenderSpaces spaces_;
    std::unique_ptr<const TriangleSurfaces> meshes_;
    RayTracer tracer_;
    std::vector<uint32_t> sightLabels_;
    RenderContext context_;
};
