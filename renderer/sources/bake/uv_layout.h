// Texture space as a bake sees it: the image of every baked triangle in the first
// texture-coordinate set, in file order, each with the UV island it belongs to, and a lookup of the
// triangle under a point of texture space.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/scene.h"
#include "scene/texture_coordinates.h"
#include "scene/triangle_surfaces.h"

// One mesh's texture coordinates (one per vertex) and triangles, where the mesh keeps them.
struct UvMesh {
    uint32_t object;  // the scene object the mesh is
    const TextureCoordinates* uvs;
    const std::vector<std::array<uint32_t, 3>>* triangles;
};

// A triangle of the layout; its corners are read from its mesh (UvLayout::corners), so that a
// sculpt's layout holds twelve bytes a triangle.
struct UvTriangle {
    uint32_t object;
    uint32_t triangle;  // its index in its mesh
    uint32_t island;    // numbered across the layout from 0
};

using UvCorners = std::array<Uv, 3>;

class UvLayout {
   public:
    std::vector<UvTriangle> triangles;  // in file order: mesh by mesh, triangle by triangle
    uint32_t islandCount = 0;
    std::size_t zeroAreaTriangles = 0;  // left out: they cover no point of texture space

    UvCorners corners(const UvTriangle& t) const {
        const UvMesh& mesh = meshes_[t.object];
        const std::array<uint32_t, 3>& corner = (*mesh.triangles)[t.triangle];
        return {(*mesh.uvs)[corner[0]], (*mesh.uvs)[corner[1]], (*mesh.uvs)[corner[2]]};
    }

    // Reads the meshes where they are now kept: the same meshes, with the same objects, moved
    // (into the ray tracer, when its scene is built).
    void readFrom(const std::vector<UvMesh>& meshes);

   private:
    std::vector<UvMesh> meshes_;  // by object; null where an object is not in the layout
    friend UvLayout makeUvLayout(const std::vector<UvMesh>& meshes, int threads);
};

// The meshes with texture coordinates among a file's objects, or among the meshes a ray tracer (or
// a bake's low-poly model) keeps.
std::vector<UvMesh> uvMeshes(const std::vector<SceneObject>& objects);
std::vector<UvMesh> uvMeshes(const TriangleSurfaces& surfaces);

// Triangles that share a texture coordinate (the same u and v, in the same mesh) are in one island.
// The layout reads the meshes where they are: they must stay there (or be pointed to again).
// Sorts on `threads` threads.
UvLayout makeUvLayout(const std::vector<UvMesh>& meshes, int threads = 1);

// An axis-aligned rectangle of texture space.
struct UvRect {
    double u0, v0, u1, v1;
};

// Whether the triangle and the rectangle share an area (touching along an edge is not enough).
bool overlaps(const UvCorners& triangle, const UvRect& rect);

// The same for a triangle of a layout (it has an area), at once when its bounds lie strictly
// inside the rectangle: what a bake takes to be in a rectangle.
bool sharesArea(const UvCorners& triangle, const UvRect& rect);

// Where a point of texture space lies.
struct UvHit {
    const UvTriangle* triangle;  // the first triangle of the layout that contains the point
    double b1, b2;               // its barycentric coordinates towards the second and third corner
    bool overlapped;             // another triangle holds the point inside it too
};

// Finds the triangle under a point of one rectangle of texture space. Keeps a grid of the
// triangles that overlap each cell, in layout order, so a lookup tests a few triangles only.
class UvLocator {
   public:
    // Builds the grid on `threads` threads.
    UvLocator(const UvLayout& layout, const UvRect& rect, int threads = 1);
    std::optional<UvHit> find(double u, double v) const;
    const UvRect& rect() const { return rect_; }
    // Whether any triangle of the layout overlaps the rectangle.
    bool empty() const { return triangleCount_ == 0; }

   private:
    const UvLayout& layout_;
    UvRect rect_;
    int cells_ = 1;
    std::vector<uint32_t> cellStart_;  // cells_ * cells_ + 1 offsets into cellTriangles_
    std::vector<uint32_t> cellTriangles_;
    std::size_t triangleCount_ = 0;
};
