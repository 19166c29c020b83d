// A scene as the plug-in's host functions see it: its spaces against the renderer's internal
// space, the ray tracer over it in that space, and the context every render state points to. The
// internal space is a camera's (render_spaces.h); `internalToWorld` says where it stands: the
// camera of a render, or for a bake the camera that would frame the model.
#pragma once

#include "hosting/render_states.h"
#include "hosting/shader_instance.h"
#include "scene/ray_tracer.h"
#include "scene/render_spaces.h"
#include "scene/scene.h"

class HostedScene {
   public:
    // Throws std::runtime_error when the ray tracer cannot take the scene.
    HostedScene(Scene scene, const Affine& internalToWorld, const ShaderInstance& instance);
    HostedScene(const HostedScene&) = delete;
    HostedScene& operator=(const HostedScene&) = delete;

    const Scene& scene() const { return scene_; }
    const RenderSpaces& spaces() const { return spaces_; }
    const RayTracer& tracer() const { return tracer_; }
    const RenderContext& context() const { return context_; }

   private:
    Scene scene_;
    RenderSpaces spaces_;
    RayTracer tracer_;
    RenderContext context_;
};
