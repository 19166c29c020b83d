#include "uv_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

double cross(const Uv& a, const Uv& b, const Uv& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Union-find over a mesh's triangles.
struct Islands {
    std::vector<uint32_t> parent;
    explicit Islands(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
    uint32_t root(uint32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(uint32_t a, uint32_t b) {
        a = root(a);
        b = root(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

// The triangle's extent along `axis`, and the rectangle's.
bool separatedAlong(const UvTriangle& t, const UvRect& r, double au, double av) {
    double tMin = INFINITY, tMax = -INFINITY;
    for (const Uv& p : t.uv) {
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

}  // namespace

UvLayout makeUvLayout(const std::vector<UvMesh>& meshes) {
    UvLayout layout;
    for (const UvMesh& mesh : meshes) {
        const auto& uvs = *mesh.uvs;
        const auto& triangles = *mesh.triangles;
        Islands islands(triangles.size());
        std::map<Uv, uint32_t> firstWith;  // a texture coordinate and the first triangle using it
        for (uint32_t t = 0; t < triangles.size(); ++t) {
            for (uint32_t vertex : triangles[t]) {
                const auto [at, added] = firstWith.emplace(uvs[vertex], t);
                if (!added) islands.join(t, at->second);
            }
        }
        std::map<uint32_t, uint32_t> islandOfRoot;
        for (uint32_t t = 0; t < triangles.size(); ++t) {
            UvTriangle ut;
            for (int corner = 0; corner < 3; ++corner) ut.uv[corner] = uvs[triangles[t][corner]];
            const double area = cross(ut.uv[0], ut.uv[1], ut.uv[2]);
            if (!(std::fabs(area) > 0.0) || !std::isfinite(area)) {
                ++layout.zeroAreaTriangles;
                continue;
            }
            ut.object = mesh.object;
            ut.triangle = t;
            const auto [at, added] = islandOfRoot.emplace(islands.root(t), layout.islandCount);
            if (added) ++layout.islandCount;
            ut.island = at->second;
            layout.triangles.push_back(ut);
        }
    }
    return layout;
}

bool overlaps(const UvTriangle& t, const UvRect& r) {
    if (separatedAlong(t, r, 1.0, 0.0) || separatedAlong(t, r, 0.0, 1.0)) return false;
    for (int i = 0; i < 3; ++i) {
        const Uv& a = t.uv[i];
        const Uv& b = t.uv[(i + 1) % 3];
        if (separatedAlong(t, r, -(b[1] - a[1]), b[0] - a[0])) return false;
    }
    return true;
}

UvLocator::UvLocator(const UvLayout& layout, const UvRect& rect) : layout_(layout), rect_(rect) {
    std::vector<uint32_t> inside;
    for (uint32_t i = 0; i < layout.triangles.size(); ++i) {
        if (overlaps(layout.triangles[i], rect)) inside.push_back(i);
    }
    triangleCount_ = inside.size();
    barycentric_.resize(layout.triangles.size());
    for (uint32_t i : inside) {
        const auto& [a, b, c] = layout.triangles[i].uv;
        const double e1u = b[0] - a[0], e1v = b[1] - a[1], e2u = c[0] - a[0], e2v = c[1] - a[1];
        const double det = e1u * e2v - e1v * e2u;
        barycentric_[i] = {a[0], a[1], e2v / det, -e2u / det, -e1v / det, e1u / det};
    }
    // About two cells per triangle, at most 2048 x 2048 cells: a lookup tests few triangles.
    cells_ = std::clamp(int(std::sqrt(2.0 * double(inside.size()))), 1, 2048);
    const double cellU = (rect.u1 - rect.u0) / cells_, cellV = (rect.v1 - rect.v0) / cells_;
    const auto cellRange = [&](const UvTriangle& t, int axis) {
        double lo = INFINITY, hi = -INFINITY;
        for (const Uv& p : t.uv) {
            lo = std::min(lo, p[axis]);
            hi = std::max(hi, p[axis]);
        }
        const double origin = axis == 0 ? rect.u0 : rect.v0;
        const double size = axis == 0 ? cellU : cellV;
        const int first = std::clamp(int(std::floor((lo - origin) / size)), 0, cells_ - 1);
        const int last = std::clamp(int(std::floor((hi - origin) / size)), 0, cells_ - 1);
        return std::pair{first, last};
    };
    // Two passes: count per cell, then fill, each cell's triangles in layout order.
    std::vector<uint32_t> counts(std::size_t(cells_) * cells_ + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i : inside) {
            const auto [cu0, cu1] = cellRange(layout.triangles[i], 0);
            const auto [cv0, cv1] = cellRange(layout.triangles[i], 1);
            for (int cv = cv0; cv <= cv1; ++cv) {
                for (int cu = cu0; cu <= cu1; ++cu) {
                    const std::size_t cell = std::size_t(cv) * cells_ + cu;
                    if (pass == 0) {
                        ++counts[cell + 1];
                    } else {
                        cellTriangles_[counts[cell]++] = i;
                    }
                }
            }
        }
        if (pass == 0) {
            std::partial_sum(counts.begin(), counts.end(), counts.begin());
            cellStart_ = counts;
            cellTriangles_.resize(counts.back());
        }
    }
}

std::optional<UvHit> UvLocator::find(double u, double v) const {
    if (triangleCount_ == 0) return std::nullopt;
    const int cu =
        std::clamp(int(std::floor((u - rect_.u0) / (rect_.u1 - rect_.u0) * cells_)), 0, cells_ - 1);
    const int cv =
        std::clamp(int(std::floor((v - rect_.v0) / (rect_.v1 - rect_.v0) * cells_)), 0, cells_ - 1);
    const std::size_t cell = std::size_t(cv) * cells_ + cu;
    std::optional<UvHit> hit;
    for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const uint32_t index = cellTriangles_[k];
        const UvTriangle& t = layout_.triangles[index];
        const Barycentric& m = barycentric_[index];
        const double du = u - m.u0, dv = v - m.v0;
        const double b1 = m.m00 * du + m.m01 * dv, b2 = m.m10 * du + m.m11 * dv;
        const std::array<double, 3> b = {1.0 - b1 - b2, b1, b2};
        if (!hit) {
            if (b[0] >= kOnEdge && b[1] >= kOnEdge && b[2] >= kOnEdge) {
                hit = UvHit{&t, b[1], b[2], false};
            }
        } else if (b[0] > kInside && b[1] > kInside && b[2] > kInside) {
            hit->overlapped = true;
            break;
        }
    }
    return hit;
}
