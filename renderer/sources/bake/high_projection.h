// A bake of one mesh's texture space (LOW) with another mesh (HIGH) as the surface the plug-in
// shades: each sample's point of LOW is projected onto HIGH, along LOW's normal or along the ray
// from a cage, and the plug-in is called at the HIGH point it lands on.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "hosting/surface_sample.h"
#include "scene/ray_tracer.h"
#include "scene/triangle_surfaces.h"
#include "sources/bake/part_matching.h"

// How far from LOW's surface HIGH is looked for: outward along LOW's normal, and inward.
struct ProjectionDistances {
    double front = 0.0, rear = 0.0;
};

// LOW pushed outward: its triangles in LOW's order, as one mesh in internal space.
struct Cage {
    TriangleSurfaces surfaces{1};         // object 0
    std::vector<uint32_t> firstTriangle;  // by LOW object: its first triangle's index in the cage
};

// The cage from `cage`'s objects placed in internal space: every mesh of the file, in order, as
// one; matched by name (`parts` not null), the meshes of each part stand for LOW's meshes of that
// part. Throws std::invalid_argument, saying why, when it does not have LOW's triangles in LOW's
// order: another count of triangles, or a triangle that does not face the way LOW's does.
Cage makeCage(const TriangleSurfaces& low, std::size_t lowObjects,
              const std::vector<SceneObject>& cage, const Affine& worldToInternal,
              const MatchedParts* parts = nullptr);

class HighProjection {
   public:
    // `low` and `cage` (null: none) in the internal space `high` traces in. Matched by name
    // (`parts` not null), a LOW mesh's samples land on the HIGH meshes of its part alone.
    HighProjection(const TriangleSurfaces& low, const Cage* cage, const RayTracer& high,
                   const ProjectionDistances& distances, const MatchedParts* parts = nullptr)
        : low_(low), cage_(cage), high_(high), distances_(distances), parts_(parts) {}

    // Where the point of LOW's triangle at (b1, b2) lands on HIGH. Without a cage: the HIGH point
    // nearest to it on the line of LOW's normal, within `front` outward and `rear` inward (the
    // outward one on a tie). With a cage: the first HIGH point on the ray from the cage's
    // corresponding point through LOW's, up to `rear` beyond it (where the cage touches LOW, the
    // line of LOW's normal). None when HIGH is not there.
    std::optional<RayTracer::TriangleSpot> project(uint32_t object, uint32_t triangle, double b1,
                                                   double b2) const;

    // The surface sample the plug-in shades for a projected point: HIGH's point, normal and
    // triangle, with the derivatives of LOW's texture parametrisation.
    SurfaceSample sample(uint32_t object, uint32_t triangle, double b1, double b2,
                         const RayTracer::TriangleSpot& spot) const;

   private:
    std::optional<RayTracer::TriangleSpot> alongNormal(const SurfaceHit& low, RaySight sight) const;

    const TriangleSurfaces& low_;
    const Cage* cage_;
    const RayTracer& high_;
    ProjectionDistances distances_;
    const MatchedParts* parts_;
};
