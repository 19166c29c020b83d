/*
 * Turns a caller's flat arrays into a scene object, copying each value and checking it on the way.
 * The triangle count and the transform are checked first. Then come positions, triangles, optional
 * normals and optional texture-coordinate sets, in that order. The first problem found throws a
 * RequestError that names the mesh and the element at fault.
 */
#include "scene/mesh_arrays.h"

#include <cmath>
#include <vector>

#include "base/request_error.h"

namespace {

// True only when all n values are finite; a single NaN or infinity makes it false.
bool finite(const double* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

}  // namespace

SceneObject meshFromArrays(const MeshArrays& a) {
    // Each message starts with the mesh's name, so a caller that passes several meshes can tell
    // which one failed.
    const auto fail = [&](const std::string& why) {
        return RequestError("mesh '" + a.name + "': " + why);
    };
    if (a.triangleCount == 0) throw fail("it has no triangles");
    const double determinant = a.objectToWorld.determinant();
    if (!std::isfinite(determinant) || !isFinite(a.objectToWorld.t))
        throw fail("its transform is not finite");
    // Only an exactly zero determinant is refused: such a transform maps the mesh into a plane or
    // lower, and a tiny nonzero one still passes.
    if (determinant == 0.0) throw fail("its transform flattens it");

    TriangleMesh mesh;
    mesh.positions.reserve(a.vertices);
    for (std::size_t v = 0; v < a.vertices; ++v) {
        const double* p = a.positions + 3 * v;
        if (!finite(p, 3)) throw fail("vertex " + std::to_string(v) + " is not a finite point");
        mesh.positions.push_back({p[0], p[1], p[2]});
    }
    mesh.triangles.reserve(a.triangleCount);
    for (std::size_t t = 0; t < a.triangleCount; ++t) {
        std::array<uint32_t, 3> triangle{};
        for (int k = 0; k < 3; ++k) {
            // Indices arrive as signed 64-bit values and are checked against the vertex count
            // before narrowing. With 4 vertices, index 4 or -1 throws and 3 passes.
            const int64_t index = a.triangles[3 * t + std::size_t(k)];
            if (index < 0 || uint64_t(index) >= a.vertices) {
                throw fail("triangle " + std::to_string(t) + " refers to vertex " +
                           std::to_string(index) + ", but there are " + std::to_string(a.vertices) +
                           " vertices");
            }
            triangle[std::size_t(k)] = uint32_t(index);
        }
        mesh.triangles.push_back(triangle);
    }
    if (a.normals != nullptr) {
        mesh.normals.reserve(a.vertices);
        for (std::size_t v = 0; v < a.vertices; ++v) {
            const double* n = a.normals + 3 * v;
            if (!finite(n, 3)) throw fail("normal " + std::to_string(v) + " is not finite");
            // Each given normal is made unit length before it is kept.
            mesh.normals.push_back(normalized({n[0], n[1], n[2]}));
        }
    }
    // `set` only shapes the message: set 0 is named without a number, set 2 as "of set 2".
    const auto uvSet = [&](const double* values, std::size_t set) {
        std::vector<Uv> uvs;
        uvs.reserve(a.vertices);
        for (std::size_t v = 0; v < a.vertices; ++v) {
            const double* uv = values + 2 * v;
            if (!finite(uv, 2)) {
                throw fail("texture coordinate " + std::to_string(v) +
                           (set > 0 ? " of set " + std::to_string(set) : std::string()) +
                           " is not a finite number");
            }
            uvs.push_back({uv[0], uv[1]});
        }
        return TextureCoordinates(std::move(uvs));
    };
    // Further sets are read only when a first set is given; without uvs, moreUvs is ignored.
    if (a.uvs != nullptr) {
        mesh.uvs = uvSet(a.uvs, 0);
        for (std::size_t set = 0; set < a.moreUvs.size(); ++set)
            mesh.moreUvs.push_back(uvSet(a.moreUvs[set], set + 1));
    }
    return {a.name, a.objectToWorld, kDefaultMeshColor, std::move(mesh)};
}
