// Texture space as a bake sees it: the image of every baked triangle in the first
// texture-coordinate set, in file order, each with the UV island it belongs to, and a lookup of the
// triangle under a point of texture space.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

using Uv = std::array<double, 2>;

// One mesh's texture coordinates (one per vertex) and triangles.
struct UvMesh {
    uint32_t object;  // the scene object the mesh is
    const std::vector<Uv>* uvs;
    const std::vector<std::array<uint32_t, 3>>* triangles;
};

struct UvTriangle {
    std::array<Uv, 3> uv;
    uint32_t object;
    uint32_t triangle;  // its index in its mesh
    uint32_t island;    // numbered across the layout from 0
};

struct UvLayout {
    std::vector<UvTriangle> triangles;  // in file order: mesh by mesh, triangle by triangle
    uint32_t islandCount = 0;
    std::size_t zeroAreaTriangles = 0;  // left out: they cover no point of texture space
};

// Triangles that share a texture coordinate (the same u and v, in the same mesh) are in one island.
UvLayout makeUvLayout(const std::vector<UvMesh>& meshes);

// An axis-aligned rectangle of texture space.
struct UvRect {
    double u0, v0, u1, v1;
};

// Whether the triangle and the rectangle share an area (touching along an edge is not enough).
bool overlaps(const UvTriangle& triangle, const UvRect& rect);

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
    UvLocator(const UvLayout& layout, const UvRect& rect);
    std::optional<UvHit> find(double u, double v) const;
    // Whether any triangle of the layout overlaps the rectangle.
    bool empty() const { return triangleCount_ == 0; }

   private:
    // A triangle's barycentric coordinates as an affine map of the point: b1 and b2 are
    // m * (p - corner 0), b0 the rest.
    struct Barycentric {
        double u0, v0, m00, m01, m10, m11;
    };
    const UvLayout& layout_;
    std::vector<Barycentric> barycentric_;  // by layout index
    UvRect rect_;
    int cells_ = 1;
    std::vector<uint32_t> cellStart_;  // cells_ * cells_ + 1 offsets into cellTriangles_
    std::vector<uint32_t> cellTriangles_;
    std::size_t triangleCount_ = 0;
};
