// The ray tracer in-process: rays that meet a mesh exactly on the edges and corners its triangles
// share hit it rather than slip between them. Embree's ray-triangle test is not perfectly
// watertight even in its robust mode, which the tracer uses: here about one in a thousand of these
// rays still passes, where without it one in nine did (a probe escaping a closed model, a projected
// sample of a bake finding nothing).
#include "ray_tracer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RayTracer, RaysThroughTheEdgesAndCornersOfAMeshHitIt) {
    // A bumpy sheet of 2 x 64 x 64 triangles, so that its corners and edges are not round numbers.
    const int n = 64;
    TriangleMesh sheet;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n, y = double(j) / n;
            sheet.positions.push_back({x, y, 0.05 * std::sin(9.0 * x) * std::cos(7.0 * y)});
        }
    }
    for (uint32_t j = 0; j < uint32_t(n); ++j) {
        for (uint32_t i = 0; i < uint32_t(n); ++i) {
            const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            sheet.triangles.push_back({a, b, c});
            sheet.triangles.push_back({a, c, d});
        }
    }
    Scene scene;
    scene.objects.push_back({"sheet", Affine{}, Color{1, 1, 1, 1}, sheet});
    const RayTracer tracer(scene, Affine{});
    std::size_t rays = 0, missed = 0;
    for (int j = 1; j < n; ++j) {
        for (int i = 1; i < n; ++i) {
            const std::size_t a = std::size_t(j) * (n + 1) + i;
            const Vec3& corner = sheet.positions[a];
            // Through the corner, the middle of its diagonal and of its two other edges.
            const Vec3 targets[] = {corner, (corner + sheet.positions[a + n + 2]) * 0.5,
                                    (corner + sheet.positions[a + 1]) * 0.5,
                                    (corner + sheet.positions[a + n + 1]) * 0.5};
            for (const Vec3& target : targets) {
                for (const Vec3& tilt : {Vec3{0.0, 0.0, -1.0}, Vec3{0.3, -0.2, -1.0},
                                         Vec3{-0.7, 0.4, -1.0}, Vec3{0.1, 0.9, 1.0}}) {
                    const Vec3 direction = normalized(tilt);
                    ++rays;
                    if (!tracer.trace(target - direction * 3.0, direction, nullptr)) ++missed;
                }
            }
        }
    }
    EXPECT_LT(missed, rays / 500) << "of " << rays << " rays";
}

}  // namespace
