// The spaces the shader can ask for, each against the renderer's internal space. The internal
// space is a camera's: its frame in world space (the render-space anchor) is where a camera stands,
// looking down its -z axis, so world, object and light space all differ from it.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/affine.h"
#include "scene/scene.h"
#include "vantrel_host.h"

struct RenderSpaces {
    SpaceTransform world;
    SpaceTransform camera;
    SpaceTransform light;
    std::vector<SpaceTransform> objects;  // by object index

    // The spaces of `scene` with the internal space's frame in world space at `internalToWorld`.
    static RenderSpaces around(const Scene& scene, const Affine& internalToWorld) {
        RenderSpaces s;
        const Affine worldToInternal = internalToWorld.inverse();
        s.world = SpaceTransform::fromSpaceToInternal(worldToInternal);
        s.camera = SpaceTransform::fromSpaceToInternal(Affine{});
        s.light = SpaceTransform::fromSpaceToInternal(worldToInternal * scene.lightToWorld);
        for (const SceneObject& object : scene.objects) {
            s.objects.push_back(
                SpaceTransform::fromSpaceToInternal(worldToInternal * object.objectToWorld));
        }
        return s;
    }
    const Affine& worldToInternal() const { return world.toInternal; }

    // The space an outputSpace value selects for a point on `object` (kNoObject: none, whose
    // object space is the internal space); null for the internal space itself.
    const SpaceTransform* named(int32_t outputSpace, uint32_t object) const {
        switch (outputSpace) {
            case outputSpaceObject: return object < objects.size() ? &objects[object] : &internal;
            case outputSpaceWorld: return &world;
            case outputSpaceCamera: return &camera;
            case outputSpaceLight: return &light;
            default: return nullptr;
        }
    }

    // The object space of a point on no object.
    SpaceTransform internal = SpaceTransform::fromSpaceToInternal(Affine{});
};
