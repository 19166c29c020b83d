/*
 * Builds built-in shapes in their own object space: a ground quad, a flat-faced box and a
 * parametric torus. Each returns a fresh TriangleMesh whose triangle indices refer only to its own
 * positions.
 */
#include "scene/mesh_shapes.h"

#include <cmath>
#include <utility>

#include "base/constants.h"

TriangleMesh groundQuad(double half) {
    TriangleMesh mesh;
    // Corners run counter-clockwise seen from +y, and both triangles keep that winding. The uvs
    // put (0, 0) at corner (-half, 0, half).
    mesh.positions = {{-half, 0, half}, {half, 0, half}, {half, 0, -half}, {-half, 0, -half}};
    mesh.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

TriangleMesh centredBox(const Vec3& size) {
    const Vec3 h = size * 0.5;
    TriangleMesh mesh;
    // Each face gets its own four corners, counter-clockwise seen from outside, so that the faces
    // stay flat and their geometric normals point out.
    auto face = [&](Vec3 centre, Vec3 du, Vec3 dv) {
        // A face's indices start after every corner already added, so face k owns corners 4k to
        // 4k+3. The box gets no normals or uvs.
        const auto base = uint32_t(mesh.positions.size());
        mesh.positions.push_back(centre - du - dv);
        mesh.positions.push_back(centre + du - dv);
        mesh.positions.push_back(centre + du + dv);
        mesh.positions.push_back(centre - du + dv);
        mesh.triangles.push_back({base, base + 1, base + 2});
        mesh.triangles.push_back({base, base + 2, base + 3});
    };
    // du × dv must point outward. For this +x face, (0, 0, -h.z) × (0, h.y, 0) = (h.y·h.z, 0, 0).
    face({h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
    face({-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
    face({0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});
    face({0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
    face({0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
    face({0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});
    return mesh;
}

TriangleMesh torus(double major, double minor, uint32_t rings, uint32_t sides) {
    TriangleMesh mesh;
    std::vector<Uv> uvs;
    // Both loops run one step past the last, so seam vertices are duplicated. u and v reach 1
    // there while positions repeat those at 0, keeping the texture coordinates continuous. For
    // example, rings 2 and sides 2 give 9 vertices.
    for (uint32_t i = 0; i <= rings; ++i) {
        const double u = double(i) / rings;
        const double phi = 2.0 * kPi * u;
        const Vec3 radial{std::cos(phi), 0.0, -std::sin(phi)};
        for (uint32_t j = 0; j <= sides; ++j) {
            const double v = double(j) / sides;
            const double theta = 2.0 * kPi * v;
            // The normal is unit length: the radial direction is unit and horizontal, and it is
            // weighted by cos against sin along y.
            const Vec3 normal = radial * std::cos(theta) + Vec3{0.0, std::sin(theta), 0.0};
            mesh.positions.push_back(radial * major + normal * minor);
            mesh.normals.push_back(normal);
            uvs.push_back({u, v});
        }
    }
    mesh.uvs = std::move(uvs);
    const uint32_t stride = sides + 1;
    for (uint32_t i = 0; i < rings; ++i) {
        for (uint32_t j = 0; j < sides; ++j) {
            // With stride = sides + 1 vertices per ring, b is a's spot on the next ring. Each quad
            // splits into two triangles.
            const uint32_t a = i * stride + j, b = (i + 1) * stride + j;
            mesh.triangles.push_back({a, b, b + 1});
            mesh.triangles.push_back({a, b + 1, a + 1});
        }
    }
    return mesh;
}
