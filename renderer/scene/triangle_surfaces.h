// Triangle meshes placed in the renderer's internal space, and the surface at any point of one of
// their triangles: point, normals and derivatives, as a ray that hits there sees them. The ray
// tracer keeps the scene's meshes this way; a bake keeps the mesh whose texture space it fills
// this way when its rays trace another one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/affine.h"
#include "scene/scene.h"
#include "scene/surface_hit.h"

// A mesh in internal space.
struct InternalMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // unit, empty without vertex normals
    TextureCoordinates uvs;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// Where an object of the scene lies against the internal space. Throws std::runtime_error when its
// transform flattens it.
Affine objectToInternal(const SceneObject& object, const Affine& worldToInternal);

class TriangleSurfaces;

// The meshes among `objects` placed in internal space, by object index, taken over (the objects'
// meshes are left empty). Throws std::runtime_error when an object's transform flattens it or a
// triangle refers to a vertex its mesh does not have.
std::unique_ptr<const TriangleSurfaces> placeMeshes(std::vector<SceneObject>& objects,
                                                    const Affine& worldToInternal);

class TriangleSurfaces {
   public:
    // Room for `objects` objects, none of them a mesh yet.
    explicit TriangleSurfaces(std::size_t objects) : meshes_(objects) {}

    // Places `mesh`, taken over, as object `object`. Throws std::runtime_error when a triangle
    // refers to a vertex the mesh does not have.
    void add(uint32_t object, TriangleMesh mesh, const Affine& objectToInternal);

    const InternalMesh& mesh(uint32_t object) const { return meshes_[object]; }
    std::size_t size() const { return meshes_.size(); }  // objects, meshes or not

    // The point of triangle `triangle` of object `object` at barycentric coordinates b1 (towards
    // its second corner) and b2 (towards its third), as a sample there needs it, at distance 0
    // and without a geometric normal (no ray led there to be turned towards). The shading normal
    // is the interpolated vertex normal (the geometric normal without them); the derivatives
    // follow the texture coordinates, or the triangle's edges where they have none.
    SurfaceHit pointAt(uint32_t object, uint32_t triangle, double b1, double b2) const;

    // The same point as a ray from `origin` hits it: with its distance from `origin` and the
    // geometric normal, turned to the side of the shading normal.
    SurfaceHit hitAt(uint32_t object, uint32_t triangle, double b1, double b2,
                     const Vec3& origin) const;

    // Asks for the triangle's corners to be brought into the cache: a caller that knows which
    // triangle it will describe next starts the memory's work early.
    void prefetch(uint32_t object, uint32_t triangle) const {
        const InternalMesh& mesh = meshes_[object];
        const auto& tri = mesh.triangles[triangle];
        for (uint32_t corner : tri) {
            __builtin_prefetch(&mesh.positions[corner]);
            if (!mesh.normals.empty()) __builtin_prefetch(&mesh.normals[corner]);
        }
    }

   private:
    std::vector<InternalMesh> meshes_;  // by object; empty for objects that are not meshes
};
