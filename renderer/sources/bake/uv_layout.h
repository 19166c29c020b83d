// Texture space as a bake sees it: the image of every baked triangle in the first
// texture-coordinate set, in file order, and a lookup of the triangle under a point of texture
// space.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "scene/texture_coordinates.h"
#include "scene/triangle_surfaces.h"

// A triangle of the layout; its corners are read from its mesh (UvLayout::corners), so that a
// sculpt's layout holds eight bytes a triangle.
struct UvTriangle {
    uint32_t object;
    uint32_t triangle;  // its index in its mesh
};

using UvCorners = std::array<Uv, 3>;

class UvLayout {
   public:
    // The triangles of every mesh of `meshes` that has texture coordinates, where the meshes are
    // placed for the bake: the layout reads their corners there, so `meshes` must outlive it.
    explicit UvLayout(const TriangleSurfaces& meshes);

    std::vector<UvTriangle> triangles;  // in file order: mesh by mesh, triangle by triangle
    std::size_t zeroAreaTriangles = 0;  // left out: they cover no point of texture space
    std::size_t flatTriangles = 0;      // left out: a line or a point in space

    UvCorners corners(const UvTriangle& t) const {
        const InternalMesh& mesh = meshes_.mesh(t.object);
        const std::array<uint32_t, 3>& corner = mesh.triangles[t.triangle];
        return {mesh.uvs[corner[0]], mesh.uvs[corner[1]], mesh.uvs[corner[2]]};
    }

   private:
    const TriangleSurfaces& meshes_;
};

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
    // find() for each of `count` points, into `hits`: the same answers, quicker for points close
    // together.
    void findAll(const Uv* points, std::size_t count, std::optional<UvHit>* hits) const;

    // A texel's shortcut: the one triangle that holds every point of the rectangle [u0, u1] x
    // [v0, v1] clearly inside it while every other triangle the lookup could test clearly holds
    // none of them. find() then gives that triangle for every point of the rectangle, never
    // overlapped, at the coordinates barycentrics() gives. Null where that is not sure (the
    // rectangle on an edge, in more than one cell of the grid, near a sliver).
    const UvTriangle* soleTriangle(double u0, double v0, double u1, double v1) const;
    // The barycentric coordinates (b1, b2) of (u, v) in `t`, as find() computes them.
    std::pair<double, double> barycentrics(const UvTriangle& t, double u, double v) const;

    const UvRect& rect() const { return rect_; }
    // Whether any triangle of the layout overlaps the rectangle.
    bool empty() const { return triangleCount_ == 0; }

   private:
    struct Edges;
    struct Candidate;
    std::size_t cellOf(double u, double v) const;

    const UvLayout& layout_;
    UvRect rect_;
    int cells_ = 1;
    std::vector<uint32_t> cellStart_;  // cells_ * cells_ + 1 offsets into cellTriangles_
    std::vector<uint32_t> cellTriangles_;
    std::size_t triangleCount_ = 0;
};
