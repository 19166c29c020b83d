#include "sources/bake/high_projection.h"

#include <string>
#include <variant>

Cage makeCage(const TriangleSurfaces& low, std::size_t lowObjects,
              const std::vector<SceneObject>& cage, const Affine& worldToInternal) {
    // The cage's meshes in world space, one after another.
    TriangleMesh joined;
    for (const SceneObject& object : cage) {
        const auto* mesh = std::get_if<TriangleMesh>(&object.shape);
        if (mesh == nullptr) continue;
        const auto base = uint32_t(joined.positions.size());
        for (const Vec3& p : mesh->positions)
            joined.positions.push_back(object.objectToWorld.point(p));
        for (const auto& t : mesh->triangles)
            joined.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
    Cage result;
    std::size_t lowTriangles = 0;
    for (uint32_t o = 0; o < lowObjects; ++o) {
        result.firstTriangle.push_back(uint32_t(lowTriangles));
        lowTriangles += low.mesh(o).triangles.size();
    }
    if (joined.triangles.size() != lowTriangles) {
        throw std::invalid_argument("it has " + std::to_string(joined.triangles.size()) +
                                    " triangles where the mesh it "
                                    "is a cage of has " +
                                    std::to_string(lowTriangles) +
                                    ": a cage is that mesh pushed outward, triangle for triangle");
    }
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
            if (scale > 0.0 && !(dot(own, pushed) > 1e-9 * scale)) {
                throw std::invalid_argument(
                    "its triangle " + std::to_string(k) +
                    " does not face the way the same "
                    "triangle of the mesh it is a cage of does: their triangles are not in the "
                    "same order");
            }
        }
    }
    return result;
}

std::optional<RayTracer::TriangleSpot> HighProjection::alongNormal(const SurfaceHit& low) const {
    const auto outward = high_.firstTriangle(low.point, low.normal, distances_.front);
    const auto inward = high_.firstTriangle(low.point, -low.normal, distances_.rear);
    if (outward && (!inward || outward->distance <= inward->distance)) return outward;
    return inward;
}

std::optional<RayTracer::TriangleSpot> HighProjection::project(uint32_t object, uint32_t triangle,
                                                               double b1, double b2) const {
    const SurfaceHit low = low_.pointAt(object, triangle, b1, b2);
    if (cage_ == nullptr) return alongNormal(low);
    const Vec3 start =
        cage_->surfaces.pointAt(0, cage_->firstTriangle[object] + triangle, b1, b2).point;
    const Vec3 toLow = low.point - start;
    const double length = ::length(toLow);
    if (!(length > 0.0)) return alongNormal(low);
    return high_.firstTriangle(start, toLow * (1.0 / length), length + distances_.rear);
}

SurfaceSample HighProjection::sample(uint32_t object, uint32_t triangle, double b1, double b2,
                                     const RayTracer::TriangleSpot& spot) const {
    SurfaceHit hit = high_.surfacePoint(spot.object, spot.triangle, spot.b1, spot.b2);
    const SurfaceHit low = low_.pointAt(object, triangle, b1, b2);
    hit.dPdu = low.dPdu;
    hit.dPdv = low.dPdv;
    return onSurface(hit);
}
