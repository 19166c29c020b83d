// Ray casting through the scene with Embree, in the renderer's internal space.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "scene/affine.h"
#include "scene/scene.h"
#include "scene/surface_hit.h"
#include "scene/triangle_surfaces.h"

// Which meshes a ray can hit: every one, or only those whose label (by object, in `labels`) is
// `label`. Seeing every mesh costs nothing; seeing some costs a test of each mesh's triangle the
// ray meets on its way, passed by or not.
struct RaySight {
    const std::vector<uint32_t>* labels = nullptr;  // null: every mesh
    uint32_t label = 0;
};

class RayTracer {
   public:
    // Builds the acceleration structure over the scene's meshes, already placed in internal space
    // (`meshes`, placeMeshes()), and its spheres. `meshes` is the one copy of the geometry that
    // shading reads; Embree shares its triangles, so it must outlive the tracer. Throws
    // std::runtime_error when Embree cannot start or a sphere's transform does not keep it round.
    RayTracer(const TriangleSurfaces& meshes, const Scene& scene, const Affine& worldToInternal);
    ~RayTracer();
    RayTracer(const RayTracer&) = delete;
    RayTracer& operator=(const RayTracer&) = delete;

    // The nearest hit along the ray at a distance above 0 of what `sight` sees. `excluded`, unless
    // null, cannot be hit: that is how a ray leaving a surface avoids hitting it again at once.
    // Safe to call from any number of threads.
    std::optional<SurfaceHit> trace(const Vec3& origin, const Vec3& unitDirection,
                                    const PrimitiveId* excluded, RaySight sight = {}) const;

    // The point of triangle `triangle` of mesh object `object` at barycentric coordinates b1
    // (towards its second corner) and b2 (towards its third), described as a hit is, at distance
    // 0 and without a geometric normal: no ray led to it. What a bake samples at a point of
    // texture space.
    SurfaceHit surfacePoint(uint32_t object, uint32_t triangle, double b1, double b2) const;

    // Where a ray first meets a mesh's triangle within `maxDistance`, a distance of 0 included:
    // what a point projected onto the scene (what of it `sight` sees) lands on. The triangle and
    // barycentric coordinates are Embree's own, so that surfacePoint() there is the point the ray
    // found. A sphere stops the ray and gives nothing (only meshes are projected onto). Safe from
    // any number of threads.
    struct TriangleSpot {
        uint32_t object, triangle;
        float b1, b2;
        double distance;  // along the ray, as Embree measured it
    };
    std::optional<TriangleSpot> firstTriangle(const Vec3& origin, const Vec3& unitDirection,
                                              double maxDistance, RaySight sight = {}) const;

    // The scene's meshes as the tracer keeps them, by object (empty for spheres).
    const TriangleSurfaces& meshes() const;

    struct Impl;

   private:
    std::unique_ptr<Impl> impl_;
};
