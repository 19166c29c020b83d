/*
 * Builds cages and projects LOW's sample points onto HIGH. makeCage joins the cage's meshes into
 * one internal-space mesh, ordered group by group, records where each LOW object's triangles begin
 * in it, and checks that triangle counts and facing agree with LOW. HighProjection maps a LOW
 * point, given as object, triangle and barycentrics, along LOW's normal both ways or along the ray
 * from the matching cage point; with matched parts only that object's HIGH part is seen. sample()
 * shades the hit.
 */
#include "sources/bake/high_projection.h"

#include <string>
#include <variant>

Cage makeCage(const TriangleSurfaces& low, std::size_t lowObjects,
              const std::vector<SceneObject>& cage, const Affine& worldToInternal,
              const MatchedParts* parts) {
    // Group by group (one of everything without matching by name), the cage's meshes in world
    // space, one after another, and where each LOW object's triangles start among them.
    const std::size_t groups = parts != nullptr ? parts->names.size() : 1;
    // Without matching every object falls in group 0, so one pass of the loop below joins the
    // whole cage and maps every LOW object.
    const auto lowGroup = [&](std::size_t o) { return parts != nullptr ? parts->lowGroup[o] : 0u; };
    const auto cageGroup = [&](std::size_t c) {
        return parts != nullptr ? parts->cageGroup[c] : 0u;
    };
    const auto part = [&](uint32_t group) {
        return parts != nullptr ? " of part '" + parts->names[group] + "'" : std::string();
    };
    TriangleMesh joined;
    Cage result;
    result.firstTriangle.resize(lowObjects);
    std::vector<std::size_t> groupStart;
    // Group 0's cage triangles come first, then group 1's; within a group, cage meshes and LOW
    // objects each keep file order, which is what pairs a cage triangle with a LOW triangle.
    for (uint32_t group = 0; group < groups; ++group) {
        const std::size_t start = joined.triangles.size();
        groupStart.push_back(start);
        for (std::size_t c = 0; c < cage.size(); ++c) {
            const auto* mesh = std::get_if<TriangleMesh>(&cage[c].shape);
            // Objects of other groups wait for their own pass; kUnmatched equals no group, so
            // unmatched cage meshes are never joined.
            if (mesh == nullptr || cageGroup(c) != group) continue;
            // Indices shift by the positions already joined: after 100 positions, a mesh's
            // triangle {0, 1, 2} is stored as {100, 101, 102}.
            const auto base = uint32_t(joined.positions.size());
            for (const Vec3& p : mesh->positions)
                joined.positions.push_back(cage[c].objectToWorld.point(p));
            for (const auto& t : mesh->triangles)
                joined.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
        }
        std::size_t lowTriangles = 0;
        for (uint32_t o = 0; o < lowObjects; ++o) {
            if (lowGroup(o) != group) continue;
            // Example: group 0 holds LOW objects 0 and 2 with 40 and 60 triangles, which start at
            // 0 and 40; group 1 then starts at 100.
            result.firstTriangle[o] = uint32_t(start + lowTriangles);
            lowTriangles += low.mesh(o).triangles.size();
        }
        // Only counts are compared here; a cage with the right count in another order is caught by
        // the facing check below.
        if (joined.triangles.size() - start != lowTriangles) {
            throw std::invalid_argument(
                (parts != nullptr ? "its meshes" + part(group) : std::string("it")) + " " +
                (parts != nullptr ? "have " : "has ") +
                std::to_string(joined.triangles.size() - start) + " triangles where the mesh" +
                (parts != nullptr ? "es" + part(group) + " of the model" : std::string()) +
                " it is a cage of " + (parts != nullptr ? "have " : "has ") +
                std::to_string(lowTriangles) +
                ": a cage is that mesh pushed outward, triangle for triangle");
        }
    }
    // Positions are already in world space, so only worldToInternal is applied to the joined mesh,
    // added as object 0.
    result.surfaces.add(0, std::move(joined), worldToInternal);
    const InternalMesh& c = result.surfaces.mesh(0);
    const auto faceNormal = [](const InternalMesh& m, const std::array<uint32_t, 3>& t) {
        return cross(m.positions[t[1]] - m.positions[t[0]], m.positions[t[2]] - m.positions[t[0]]);
    };
    for (uint32_t o = 0; o < lowObjects; ++o) {
        const InternalMesh& m = low.mesh(o);
        for (std::size_t t = 0; t < m.triangles.size(); ++t) {
            const std::size_t k = result.firstTriangle[o] + t;
            const Vec3 own = faceNormal(m, m.triangles[t]), pushed = faceNormal(c, c.triangles[k]);
            // A triangle of no area faces no way, and says nothing about the order. Square to
            // each other counts as not facing the same way, however the rounding falls.
            const double scale = length(own) * length(pushed);
            // Example: own (0,0,1) and pushed (0,0,2) give a dot of 2 against 2e-9 and pass;
            // pushed (1,0,0) gives 0 and throws.
            if (scale > 0.0 && !(dot(own, pushed) > 1e-9 * scale)) {
                throw std::invalid_argument(
                    "its triangle " + std::to_string(k - groupStart[lowGroup(o)]) +
                    part(lowGroup(o)) +
                    " does not face the way the same "
                    "triangle of the mesh it is a cage of does: their triangles are not in the "
                    "same order");
            }
        }
    }
    return result;
}

std::optional<RayTracer::TriangleSpot> HighProjection::alongNormal(const SurfaceHit& low,
                                                                   RaySight sight) const {
    // Example: hits at 0.03 outward and 0.02 inward return the inward one; with no outward hit,
    // the inward result, which may be none, is returned.
    const auto outward = high_.firstTriangle(low.point, low.normal, distances_.front, sight);
    const auto inward = high_.firstTriangle(low.point, -low.normal, distances_.rear, sight);
    if (outward && (!inward || outward->distance <= inward->distance)) return outward;
    return inward;
}

std::optional<RayTracer::TriangleSpot> HighProjection::project(uint32_t object, uint32_t triangle,
                                                               double b1, double b2) const {
    const SurfaceHit low = low_.pointAt(object, triangle, b1, b2);
    // Matched by name, a LOW mesh sees its own part of HIGH alone.
    const RaySight sight =
        parts_ != nullptr ? RaySight{&parts_->highGroup, parts_->lowGroup[object]} : RaySight{};
    if (cage_ == nullptr) return alongNormal(low, sight);
    const Vec3 start =
        cage_->surfaces.pointAt(0, cage_->firstTriangle[object] + triangle, b1, b2).point;
    const Vec3 toLow = low.point - start;
    const double length = ::length(toLow);
    // Where the cage touches LOW there is no direction, so the normal is used; the negated test
    // also sends a NaN length there.
    if (!(length > 0.0)) return alongNormal(low, sight);
    // Example: a cage point 0.2 from LOW with rear 0.05 searches up to 0.25 along the ray.
    return high_.firstTriangle(start, toLow * (1.0 / length), length + distances_.rear, sight);
}

SurfaceSample HighProjection::sample(uint32_t object, uint32_t triangle, double b1, double b2,
                                     const RayTracer::TriangleSpot& spot) const {
    SurfaceHit hit = high_.surfacePoint(spot.object, spot.triangle, spot.b1, spot.b2);
    const SurfaceHit low = low_.pointAt(object, triangle, b1, b2);
    // Position and normal stay HIGH's while texture derivatives follow LOW's parametrisation.
    hit.dPdu = low.dPdu;
    hit.dPdv = low.dPdv;
    return onSurface(hit);
}
