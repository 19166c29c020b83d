/*
 * Frames a model in world space. boundingSphere walks every object's transformed positions twice:
 * once for an axis-aligned box whose middle becomes the centre, then for the farthest point as the
 * radius. meshScene uses that sphere to size an optional ground square and to place the key light;
 * the ground is appended after the objects.
 */
#include "scene/mesh_scene.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "scene/mesh_shapes.h"

namespace {

constexpr Color kGroundColor{0.55f, 0.55f, 0.5f, 1.0f};

// Objects whose shape is not a TriangleMesh are skipped; each vertex reaches visit already mapped
// to world space.
template <class Visit>
void forEachWorldPoint(const std::vector<SceneObject>& objects, Visit visit) {
    for (const SceneObject& object : objects) {
        if (const auto* mesh = std::get_if<TriangleMesh>(&object.shape)) {
            for (const Vec3& p : mesh->positions) visit(object.objectToWorld.point(p));
        }
    }
}

}  // namespace

BoundingSphere boundingSphere(const std::vector<SceneObject>& objects) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Vec3 low{inf, inf, inf}, high{-inf, -inf, -inf};
    forEachWorldPoint(objects, [&](const Vec3& p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    });
    // The box's middle is not always the smallest sphere's centre, but the second pass makes every
    // point lie within the radius.
    BoundingSphere sphere{(low + high) * 0.5, 0.0};
    forEachWorldPoint(objects, [&](const Vec3& p) {
        sphere.radius = std::max(sphere.radius, length(p - sphere.centre));
    });
    // With no mesh points, or only one distinct point, the radius stays 0; the negated comparison
    // also refuses NaN.
    if (!(sphere.radius > 0.0) || !std::isfinite(sphere.radius)) {
        throw std::runtime_error("the model has no extent: all its points are one point");
    }
    return sphere;
}

Scene meshScene(std::vector<SceneObject> objects, const BoundingSphere& bounds, bool withGround) {
    Scene scene;
    scene.objects = std::move(objects);
    if (withGround) {
        double lowest = std::numeric_limits<double>::infinity();
        forEachWorldPoint(scene.objects, [&](const Vec3& p) { lowest = std::min(lowest, p.y); });
        const double half = 8.0 * bounds.radius;
        // groundQuad lies at y = 0, so this translation puts it at the lowest point's height,
        // centred under the sphere in x and z. A radius of 2 gives a square 32 units wide.
        scene.objects.push_back({"ground",
                                 Affine::translation({bounds.centre.x, lowest, bounds.centre.z}),
                                 kGroundColor, groundQuad(half)});
    }
    // The key light above, in front and to the left, looking at the model.
    scene.lightToWorld = Affine::lookAt(
        bounds.centre + Vec3{-0.4, 0.7, 0.5} * (10.0 * bounds.radius), bounds.centre, {0, 1, 0});
    return scene;
}
