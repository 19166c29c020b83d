#include "scene/triangle_surfaces.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Derivatives from texture coordinates, or along the triangle's edges when it has none (or they
// are degenerate).
void triangleDerivatives(const InternalMesh& mesh, const std::array<uint32_t, 3>& tri,
                         SurfaceHit& hit) {
    const Vec3 e1 = mesh.positions[tri[1]] - mesh.positions[tri[0]];
    const Vec3 e2 = mesh.positions[tri[2]] - mesh.positions[tri[0]];
    hit.dPdu = e1;
    hit.dPdv = e2;
    if (mesh.uvs.empty()) return;
    const Uv t0 = mesh.uvs[tri[0]];
    const Uv t1 = mesh.uvs[tri[1]];
    const Uv t2 = mesh.uvs[tri[2]];
    const double du1 = t1[0] - t0[0], dv1 = t1[1] - t0[1];
    const double du2 = t2[0] - t0[0], dv2 = t2[1] - t0[1];
    const double det = du1 * dv2 - dv1 * du2;
    if (std::abs(det) < 1e-12) return;
    hit.dPdu = (e1 * dv2 - e2 * dv1) * (1.0 / det);
    hit.dPdv = (e2 * du1 - e1 * du2) * (1.0 / det);
}

}  // namespace

Affine objectToInternal(const SceneObject& object, const Affine& worldToInternal) {
    const Affine placed = worldToInternal * object.objectToWorld;
    if (!(std::abs(placed.determinant()) > 0.0))
        throw std::runtime_error("object '" + object.name + "' has a transform that flattens it");
    return placed;
}

std::unique_ptr<const TriangleSurfaces> placeMeshes(std::vector<SceneObject>& objects,
                                                    const Affine& worldToInternal) {
    auto placed = std::make_unique<TriangleSurfaces>(objects.size());
    for (uint32_t i = 0; i < uint32_t(objects.size()); ++i) {
        SceneObject& object = objects[i];
        if (auto* mesh = std::get_if<TriangleMesh>(&object.shape))
            placed->add(i, std::move(*mesh), objectToInternal(object, worldToInternal));
    }
    return placed;
}

void TriangleSurfaces::add(uint32_t object, TriangleMesh mesh, const Affine& objectToInternal) {
    for (const auto& tri : mesh.triangles) {
        for (uint32_t index : tri) {
            if (index >= mesh.positions.size())
                throw std::runtime_error("a triangle refers to a vertex the mesh does not have");
        }
    }
    const SpaceTransform space = SpaceTransform::fromSpaceToInternal(objectToInternal);
    InternalMesh& data = meshes_[object];
    data.positions = std::move(mesh.positions);
    for (Vec3& p : data.positions) p = space.pointToInternal(p);
    data.normals = std::move(mesh.normals);
    for (Vec3& n : data.normals) n = normalized(space.normalToInternal(n));
    data.uvs = std::move(mesh.uvs);
    data.triangles = std::move(mesh.triangles);
}

namespace {

Vec3 geometricNormalOf(const InternalMesh& mesh, const std::array<uint32_t, 3>& tri) {
    return normalized(cross(mesh.positions[tri[1]] - mesh.positions[tri[0]],
                            mesh.positions[tri[2]] - mesh.positions[tri[0]]));
}

}  // namespace

SurfaceHit TriangleSurfaces::pointAt(uint32_t object, uint32_t triangle, double u, double v) const {
    const InternalMesh& mesh = meshes_[object];
    const auto& tri = mesh.triangles[triangle];
    const double w = 1.0 - u - v;
    // Set field by field, not zeroed whole first: this runs twice for every sample of a bake. The
    // geometric normal stays zero.
    SurfaceHit hit;
    hit.distance = 0.0;
    hit.point =
        mesh.positions[tri[0]] * w + mesh.positions[tri[1]] * u + mesh.positions[tri[2]] * v;
    bool smooth = false;
    if (!mesh.normals.empty()) {
        const Vec3 n =
            mesh.normals[tri[0]] * w + mesh.normals[tri[1]] * u + mesh.normals[tri[2]] * v;
        // Normalised as normalized() does; a length of 0, infinity or not a number leaves no
        // direction (scaled by its inverse, such a normal has no length either).
        const double l = length(n);
        if (l > 0.0 && l < INFINITY) {
            hit.normal = n * (1.0 / l);
            smooth = true;
        }
    }
    if (!smooth) hit.normal = geometricNormalOf(mesh, tri);
    triangleDerivatives(mesh, tri, hit);
    hit.primitive = {object, triangle};
    return hit;
}

SurfaceHit TriangleSurfaces::hitAt(uint32_t object, uint32_t triangle, double u, double v,
                                   const Vec3& origin) const {
    SurfaceHit hit = pointAt(object, triangle, u, v);
    const InternalMesh& mesh = meshes_[object];
    if (mesh.normals.empty()) {
        hit.geometricNormal = hit.normal;  // the point's normal is the geometric one
    } else {
        hit.geometricNormal = geometricNormalOf(mesh, mesh.triangles[triangle]);
        // The geometric normal goes to the side the mesh's own normals are on.
        if (dot(hit.geometricNormal, hit.normal) < 0.0) hit.geometricNormal = -hit.geometricNormal;
    }
    hit.distance = length(hit.point - origin);
    return hit;
}
