#include "sources/bake/uv_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/split_work.h"

namespace {

double cross(const Uv& a, const Uv& b, const Uv& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// The triangle's extent along `axis`, and the rectangle's.
bool separatedAlong(const UvCorners& t, const UvRect& r, double au, double av) {
    double tMin = INFINITY, tMax = -INFINITY;
    for (const Uv& p : t) {
        const double d = p[0] * au + p[1] * av;
        tMin = std::min(tMin, d);
        tMax = std::max(tMax, d);
    }
    double rMin = INFINITY, rMax = -INFINITY;
    for (const Uv& p : {Uv{r.u0, r.v0}, Uv{r.u1, r.v0}, Uv{r.u0, r.v1}, Uv{r.u1, r.v1}}) {
        const double d = p[0] * au + p[1] * av;
        rMin = std::min(rMin, d);
        rMax = std::max(rMax, d);
    }
    return tMax <= rMin || rMax <= tMin;
}

// A point on an edge belongs to the first triangle that has it; only a point well inside a second
// triangle makes an overlap, so that triangles sharing an edge do not count as overlapping.
constexpr double kOnEdge = -1e-12;
constexpr double kInside = 1e-9;

// Whether a point, (du, dv) from a triangle's first corner, lies so far outside the triangle
// (edges (e1u, e1v) and (e2u, e2v) from that corner, `det` their cross product as the lookup
// computes it) that the barycentric coordinates the lookup would compute are sure to put it
// outside: tested on the edge functions without a division, with a margin well above what
// rounding can change. Said of triangles that are not slivers only (twice their area at least a
// hundredth of the square of `size`, the sum of their edges' components), where that margin is
// known; a sliver is always tested in full.
bool clearlyOutside(double e1u, double e1v, double e2u, double e2v, double det, double du,
                    double dv) {
    // Each is the determinant times a barycentric coordinate: towards the second corner, the third,
    // the first.
    const double side = det > 0.0 ? 1.0 : -1.0;
    const double n1 = side * (e2v * du - e2u * dv);
    const double n2 = side * (e1u * dv - e1v * du);
    const double n0 = side * det - n1 - n2;
    const double lowest = std::min({n0, n1, n2});
    if (!(lowest < 0.0)) return false;
    const double size = std::fabs(e1u) + std::fabs(e1v) + std::fabs(e2u) + std::fabs(e2v);
    if (!(std::fabs(det) >= 0.01 * size * size)) return false;
    // A thousandth of a coordinate, and a part in a billion of the point's distance in sizes.
    const double margin = 1e-3 * std::fabs(det) + 2e-9 * (std::fabs(du) + std::fabs(dv)) * size;
    return lowest < -margin;
}

}  // namespace

// A triangle's edges from its first corner and a point's place from it, as the lookup computes
// them.
struct UvLocator::Edges {
    double e1u, e1v, e2u, e2v, det, du, dv;
    Edges(const UvCorners& c, double u, double v)
        : e1u(c[1][0] - c[0][0]),
          e1v(c[1][1] - c[0][1]),
          e2u(c[2][0] - c[0][0]),
          e2v(c[2][1] - c[0][1]),
          det(e1u * e2v - e1v * e2u),
          du(u - c[0][0]),
          dv(v - c[0][1]) {}
};

UvLayout::UvLayout(const TriangleSurfaces& meshes) : meshes_(meshes) {
    std::size_t count = 0;
    for (uint32_t object = 0; object < meshes.size(); ++object) {
        if (!meshes.mesh(object).uvs.empty()) count += meshes.mesh(object).triangles.size();
    }
    triangles.reserve(count);
    for (uint32_t object = 0; object < meshes.size(); ++object) {
        const InternalMesh& mesh = meshes.mesh(object);
        if (mesh.uvs.empty()) continue;
        for (uint32_t t = 0; t < mesh.triangles.size(); ++t) {
            const auto& corner = mesh.triangles[t];
            const double area =
                cross(mesh.uvs[corner[0]], mesh.uvs[corner[1]], mesh.uvs[corner[2]]);
            if (!(std::fabs(area) > 0.0) || !std::isfinite(area)) {
                ++zeroAreaTriangles;
                continue;
            }
            // A triangle that is a line or a point in space has no surface to shade (no normal, no
            // derivatives) however much texture space it covers. Placed in internal space, a line
            // keeps an area of rounding's size: the sine of its corners' angle tells.
            const Vec3& p0 = mesh.positions[corner[0]];
            const Vec3 e1 = mesh.positions[corner[1]] - p0, e2 = mesh.positions[corner[2]] - p0;
            const double spaceArea = length(cross(e1, e2));
            if (!(spaceArea > 1e-10 * length(e1) * length(e2)) || !std::isfinite(spaceArea)) {
                ++flatTriangles;
                continue;
            }
            triangles.push_back({object, t});
        }
    }
}

bool overlaps(const UvCorners& t, const UvRect& r) {
    if (separatedAlong(t, r, 1.0, 0.0) || separatedAlong(t, r, 0.0, 1.0)) return false;
    for (int i = 0; i < 3; ++i) {
        const Uv& a = t[i];
        const Uv& b = t[(i + 1) % 3];
        if (separatedAlong(t, r, -(b[1] - a[1]), b[0] - a[0])) return false;
    }
    return true;
}

bool sharesArea(const UvCorners& t, const UvRect& rect) {
    const double u0 = std::min({t[0][0], t[1][0], t[2][0]});
    const double u1 = std::max({t[0][0], t[1][0], t[2][0]});
    const double v0 = std::min({t[0][1], t[1][1], t[2][1]});
    const double v1 = std::max({t[0][1], t[1][1], t[2][1]});
    // Strictly inside, a triangle with an area shares it with the rectangle.
    const bool within = u0 > rect.u0 && u1 < rect.u1 && v0 > rect.v0 && v1 < rect.v1;
    return within || overlaps(t, rect);
}

UvLocator::UvLocator(const UvLayout& layout, const UvRect& rect, int threads)
    : layout_(layout), rect_(rect) {
    // The layout's triangles in the rectangle, each thread its own part of the layout (marked
    // first, then listed: nothing is allocated on the threads).
    threads = std::max(1, threads);
    std::vector<uint8_t> marked(layout.triangles.size());
    splitWork(marked.size(), threads, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            marked[i] = sharesArea(layout.corners(layout.triangles[i]), rect) ? 1 : 0;
    });
    std::vector<uint32_t> inside;
    inside.reserve(std::size_t(std::count(marked.begin(), marked.end(), uint8_t(1))));
    for (uint32_t i = 0; i < marked.size(); ++i) {
        if (marked[i]) inside.push_back(i);
    }
    marked = {};
    triangleCount_ = inside.size();
    // About two cells per triangle, at most 2048 x 2048 cells: a lookup tests few triangles.
    cells_ = std::clamp(int(std::sqrt(2.0 * double(inside.size()))), 1, 2048);
    const double cellU = (rect.u1 - rect.u0) / cells_, cellV = (rect.v1 - rect.v0) / cells_;
    const auto cellRange = [&](const UvCorners& t, int axis) {
        double lo = INFINITY, hi = -INFINITY;
        for (const Uv& p : t) {
            lo = std::min(lo, p[axis]);
            hi = std::max(hi, p[axis]);
        }
        const double origin = axis == 0 ? rect.u0 : rect.v0;
        const double size = axis == 0 ? cellU : cellV;
        const int first = std::clamp(int(std::floor((lo - origin) / size)), 0, cells_ - 1);
        const int last = std::clamp(int(std::floor((hi - origin) / size)), 0, cells_ - 1);
        return std::pair{first, last};
    };
    // Each triangle's cells (first and last column, first and last row).
    std::vector<std::array<uint16_t, 4>> cellsOf(inside.size());
    static_assert(2048 <= UINT16_MAX);
    splitWork(inside.size(), threads, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const UvCorners t = layout.corners(layout.triangles[inside[k]]);
            const auto [cu0, cu1] = cellRange(t, 0);
            const auto [cv0, cv1] = cellRange(t, 1);
            cellsOf[k] = {uint16_t(cu0), uint16_t(cu1), uint16_t(cv0), uint16_t(cv1)};
        }
    });
    // Two passes, each thread over its own rows of cells: count per cell, then fill, each cell's
    // triangles in layout order.
    cellStart_.assign(std::size_t(cells_) * cells_ + 1, 0);
    const auto eachCellOfRows = [&](std::size_t rowBegin, std::size_t rowEnd, auto visit) {
        for (std::size_t k = 0; k < inside.size(); ++k) {
            const auto [cu0, cu1, cv0, cv1] = cellsOf[k];
            const int first = std::max(int(cv0), int(rowBegin));
            const int last = std::min(int(cv1), int(rowEnd) - 1);
            for (int cv = first; cv <= last; ++cv) {
                for (int cu = cu0; cu <= cu1; ++cu) visit(std::size_t(cv) * cells_ + cu, k);
            }
        }
    };
    splitWork(std::size_t(cells_), threads, [&](int, std::size_t rowBegin, std::size_t rowEnd) {
        eachCellOfRows(rowBegin, rowEnd,
                       [&](std::size_t cell, std::size_t) { ++cellStart_[cell + 1]; });
    });
    std::partial_sum(cellStart_.begin(), cellStart_.end(), cellStart_.begin());
    cellTriangles_.resize(cellStart_.back());
    splitWork(std::size_t(cells_), threads, [&](int, std::size_t rowBegin, std::size_t rowEnd) {
        eachCellOfRows(rowBegin, rowEnd, [&](std::size_t cell, std::size_t k) {
            cellTriangles_[cellStart_[cell]++] = inside[k];
        });
    });
    // The fill moved each cell's start to the next one's: move them back.
    for (std::size_t cell = cellStart_.size() - 1; cell > 0; --cell)
        cellStart_[cell] = cellStart_[cell - 1];
    cellStart_[0] = 0;
}

std::size_t UvLocator::cellOf(double u, double v) const {
    const int cu =
        std::clamp(int(std::floor((u - rect_.u0) / (rect_.u1 - rect_.u0) * cells_)), 0, cells_ - 1);
    const int cv =
        std::clamp(int(std::floor((v - rect_.v0) / (rect_.v1 - rect_.v0) * cells_)), 0, cells_ - 1);
    return std::size_t(cv) * cells_ + cu;
}

// A triangle as the lookup tests points against it, with what does not depend on the point
// computed once: its first corner, its edges, and (for the first point not clearly outside) the
// affine map that gives a point's barycentric coordinates (b1 and b2 are m * (p - corner 0), b0
// the rest).
struct UvLocator::Candidate {
    const UvTriangle* triangle;
    double a0, a1, e1u, e1v, e2u, e2v, det;
    double m00 = 0.0, m01 = 0.0, m10 = 0.0, m11 = 0.0;  // once a point needs them
    bool mapped = false;

    Candidate(const UvTriangle& t, const UvCorners& c)
        : triangle(&t),
          a0(c[0][0]),
          a1(c[0][1]),
          e1u(c[1][0] - c[0][0]),
          e1v(c[1][1] - c[0][1]),
          e2u(c[2][0] - c[0][0]),
          e2v(c[2][1] - c[0][1]),
          det(e1u * e2v - e1v * e2u) {}

    std::pair<double, double> barycentrics(double u, double v) {
        if (!mapped) {
            m00 = e2v / det;
            m01 = -e2u / det;
            m10 = -e1v / det;
            m11 = e1u / det;
            mapped = true;
        }
        const double du = u - a0, dv = v - a1;
        return {m00 * du + m01 * dv, m10 * du + m11 * dv};
    }

    // Tests the point against the triangle, in layout order after those before it: the first
    // triangle that holds it (an edge included) is the hit; a later one that holds it well inside
    // makes it overlapped, and nothing after counts. False once nothing after can change `hit`.
    bool test(double u, double v, std::optional<UvHit>& hit) {
        if (clearlyOutside(e1u, e1v, e2u, e2v, det, u - a0, v - a1)) return true;
        const auto [b1, b2] = barycentrics(u, v);
        const std::array<double, 3> bary = {1.0 - b1 - b2, b1, b2};
        if (!hit) {
            if (bary[0] >= kOnEdge && bary[1] >= kOnEdge && bary[2] >= kOnEdge) {
                hit = UvHit{triangle, bary[1], bary[2], false};
            }
        } else if (bary[0] > kInside && bary[1] > kInside && bary[2] > kInside) {
            hit->overlapped = true;
            return false;
        }
        return true;
    }
};

std::optional<UvHit> UvLocator::find(double u, double v) const {
    if (triangleCount_ == 0) return std::nullopt;
    const std::size_t cell = cellOf(u, v);
    std::optional<UvHit> hit;
    for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const UvTriangle& t = layout_.triangles[cellTriangles_[k]];
        Candidate candidate(t, layout_.corners(t));
        if (!candidate.test(u, v, hit)) break;
    }
    return hit;
}

void UvLocator::findAll(const Uv* points, std::size_t count, std::optional<UvHit>* hits) const {
    // Points close together (a texel's samples) fall into a few cells: each cell's triangles are
    // made candidates once, for all of its points.
    constexpr std::size_t kMost = 64;
    alignas(Candidate) unsigned char storage[kMost * sizeof(Candidate)];
    auto* candidates = reinterpret_cast<Candidate*>(storage);
    constexpr std::size_t kDone = ~std::size_t(0);
    thread_local std::vector<std::size_t> cells;
    cells.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        hits[i].reset();
        cells[i] = triangleCount_ == 0 ? kDone : cellOf(points[i][0], points[i][1]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t cell = cells[i];
        if (cell == kDone) continue;
        const uint32_t first = cellStart_[cell], last = cellStart_[cell + 1];
        if (last - first > kMost) {
            for (std::size_t j = i; j < count; ++j) {
                if (cells[j] != cell) continue;
                hits[j] = find(points[j][0], points[j][1]);
                cells[j] = kDone;
            }
            continue;
        }
        std::size_t prepared = 0;
        for (uint32_t k = first; k < last; ++k) {
            const UvTriangle& t = layout_.triangles[cellTriangles_[k]];
            new (&candidates[prepared++]) Candidate(t, layout_.corners(t));
        }
        for (std::size_t j = i; j < count; ++j) {
            if (cells[j] != cell) continue;
            const double u = points[j][0], v = points[j][1];
            for (std::size_t k = 0; k < prepared && candidates[k].test(u, v, hits[j]); ++k) {
            }
            cells[j] = kDone;
        }
    }
}

std::pair<double, double> UvLocator::barycentrics(const UvTriangle& t, double u, double v) const {
    Candidate candidate(t, layout_.corners(t));
    return candidate.barycentrics(u, v);
}

const UvTriangle* UvLocator::soleTriangle(double u0, double v0, double u1, double v1) const {
    if (triangleCount_ == 0) return nullptr;
    const std::size_t cell = cellOf(u0, v0);
    if (cellOf(u1, v1) != cell) return nullptr;
    const std::array<Uv, 4> corners = {Uv{u0, v0}, Uv{u1, v0}, Uv{u0, v1}, Uv{u1, v1}};
    const UvTriangle* sole = nullptr;
    for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const UvTriangle& t = layout_.triangles[cellTriangles_[k]];
        const UvCorners c = layout_.corners(t);
        // Each edge function, and its margin, at the rectangle's corners (clearlyOutside() says
        // what the margin holds for): the rectangle is clearly on the inside or the outside of an
        // edge when all four corners are. Edge functions are affine, so every point between them
        // is too.
        double lowest[3] = {INFINITY, INFINITY, INFINITY},
               highest[3] = {-INFINITY, -INFINITY, -INFINITY};
        double margin = 0.0;
        bool sliver = false;
        for (const Uv& p : corners) {
            const Edges e(c, p[0], p[1]);
            const double side = e.det > 0.0 ? 1.0 : -1.0;
            const double n1 = side * (e.e2v * e.du - e.e2u * e.dv);
            const double n2 = side * (e.e1u * e.dv - e.e1v * e.du);
            const double n[3] = {side * e.det - n1 - n2, n1, n2};
            const double size =
                std::fabs(e.e1u) + std::fabs(e.e1v) + std::fabs(e.e2u) + std::fabs(e.e2v);
            sliver = !(std::fabs(e.det) >= 0.01 * size * size);
            margin = std::max(margin, 1e-3 * std::fabs(e.det) +
                                          2e-9 * (std::fabs(e.du) + std::fabs(e.dv)) * size);
            for (int i = 0; i < 3; ++i) {
                lowest[i] = std::min(lowest[i], n[i]);
                highest[i] = std::max(highest[i], n[i]);
            }
        }
        if (sliver) return nullptr;  // its rounding is not bounded: every point looked up
        const bool outside = highest[0] < -margin || highest[1] < -margin || highest[2] < -margin;
        if (outside) continue;
        const bool inside = lowest[0] > margin && lowest[1] > margin && lowest[2] > margin;
        if (!inside || sole != nullptr) return nullptr;  // on an edge, or a second triangle
        sole = &t;
    }
    return sole;
}
