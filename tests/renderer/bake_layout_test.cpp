// Texture space as the bake lays it out: the triangles with an area, the triangle under a point,
// padding sources and UDIM tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "sources/bake/texel_padding.h"
#include "sources/bake/udim_tiles.h"
#include "sources/bake/uv_layout.h"

namespace {

using Triangles = std::vector<std::array<uint32_t, 3>>;

// Two unit-square quads side by side in u that share no coordinate (a gap of 0.5 between them),
// then a third quad that shares the second's right edge, then a triangle with no area.
const TextureCoordinates kUvs = std::vector<Uv>{
    {0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0},  // quad A
    {1.5, 0.0}, {2.5, 0.0}, {2.5, 1.0}, {1.5, 1.0},  // quad B
    {3.5, 0.0}, {3.5, 1.0},                          // quad C, with B's right edge
    {5.0, 5.0}, {6.0, 6.0}, {7.0, 7.0},              // in a line: no area
};
const Triangles kTriangles = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6},   {4, 6, 7},
                              {5, 8, 9}, {5, 9, 6}, {10, 11, 12}};

// Meshes of texture coordinates and triangles, placed as the bake places them, each as the object
// its place in the list gives.
class UvMeshes {
   public:
    UvMeshes(std::vector<std::pair<TextureCoordinates, Triangles>> meshes, uint32_t first = 0)
        : surfaces_(first + meshes.size()) {
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            TriangleMesh mesh;
            mesh.uvs = meshes[m].first;
            // Each point where its coordinates put it in the z = 0 plane: the triangles have the
            // areas in space they have in texture space.
            for (std::size_t v = 0; v < mesh.uvs.size(); ++v)
                mesh.positions.push_back({mesh.uvs[v][0], mesh.uvs[v][1], 0.0});
            mesh.triangles = meshes[m].second;
            surfaces_.add(first + uint32_t(m), std::move(mesh), Affine{});
        }
    }
    UvLayout layout() const { return UvLayout(surfaces_); }

   private:
    TriangleSurfaces surfaces_;
};

const UvMeshes& testMeshes() {
    static const UvMeshes meshes({{kUvs, kTriangles}}, 7);
    return meshes;
}
UvLayout testLayout() {
    return testMeshes().layout();
}

TEST(UvLayout, HoldsTheTrianglesWithAnAreaInFileOrder) {
    const UvLayout layout = testLayout();
    ASSERT_EQ(layout.triangles.size(), 6u);
    EXPECT_EQ(layout.zeroAreaTriangles, 1u);
    for (std::size_t i = 0; i < layout.triangles.size(); ++i) {
        EXPECT_EQ(layout.triangles[i].triangle, i);
        EXPECT_EQ(layout.triangles[i].object, 7u);
    }
    const UvMeshes two({{kUvs, {{0, 1, 2}}}, {kUvs, {{0, 1, 2}}}});
    const UvLayout both = two.layout();
    ASSERT_EQ(both.triangles.size(), 2u);
    EXPECT_EQ(both.triangles[1].object, 1u);
}

TEST(TextureCoordinates, KeepEveryValueExactlyInWhicheverPrecision) {
    const std::vector<std::vector<Uv>> cases = {
        {{0.5, 0.25}, {1.0, -3.0}},  // floats exactly: kept in single precision
        {{0.1, 0.2}, {0.5, 0.5}},    // not all floats: kept as doubles
        {{1e300, 0.0}},              // beyond a float's range
    };
    for (const std::vector<Uv>& values : cases) {
        const TextureCoordinates kept = values;
        ASSERT_EQ(kept.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(kept[i], values[i]) << i;
    }
}

TEST(UvLocator, FindsTheTriangleAndBarycentricsAndCountsNoSharedEdgeAsOverlap) {
    const UvLayout layout = testLayout();
    const UvLocator locator(layout, {0.0, 0.0, 10.0, 10.0});
    const auto inside = locator.find(0.75, 0.25);  // in A's first triangle
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->triangle, &layout.triangles[0]);
    EXPECT_NEAR(inside->b1, 0.5, 1e-12);  // u = 0.75 = b1 + b2, v = 0.25 = b2
    EXPECT_NEAR(inside->b2, 0.25, 1e-12);
    EXPECT_FALSE(inside->overlapped);

    const auto onDiagonal = locator.find(0.5, 0.5);  // the edge A's two triangles share
    ASSERT_TRUE(onDiagonal);
    EXPECT_EQ(onDiagonal->triangle, &layout.triangles[0]);
    EXPECT_FALSE(onDiagonal->overlapped);

    EXPECT_FALSE(locator.find(1.25, 0.5));  // the gap between A and B
    EXPECT_FALSE(locator.find(0.5, 1.5));
}

TEST(UvLocator, OverlappingTrianglesGoToTheFirstInFileOrder) {
    const TextureCoordinates uvs =
        std::vector<Uv>{{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}};
    const Triangles triangles = {{3, 4, 5}, {0, 1, 2}};  // the smaller one first
    const UvMeshes meshes({{uvs, triangles}});
    const UvLayout layout = meshes.layout();
    const UvLocator locator(layout, {0.0, 0.0, 1.0, 1.0});
    const auto both = locator.find(0.2, 0.2);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->triangle->triangle, 0u);
    EXPECT_TRUE(both->overlapped);
    const auto second = locator.find(0.05, 0.05);  // only in the larger one
    ASSERT_TRUE(second);
    EXPECT_EQ(second->triangle->triangle, 1u);
    EXPECT_FALSE(second->overlapped);
}

// Where a point lies, found by testing every triangle of the layout in full, in order: what the
// lookup's grid, and its skipping of triangles a point is clearly outside of, must not change.
std::optional<UvHit> everyTriangleTested(const UvLayout& layout, double u, double v) {
    std::optional<UvHit> hit;
    for (const UvTriangle& t : layout.triangles) {
        const auto& [a, b, c] = layout.corners(t);
        const double e1u = b[0] - a[0], e1v = b[1] - a[1], e2u = c[0] - a[0], e2v = c[1] - a[1];
        const double det = e1u * e2v - e1v * e2u;
        const double m00 = e2v / det, m01 = -e2u / det, m10 = -e1v / det, m11 = e1u / det;
        const double du = u - a[0], dv = v - a[1];
        const double b1 = m00 * du + m01 * dv, b2 = m10 * du + m11 * dv, b0 = 1.0 - b1 - b2;
        if (!hit) {
            if (b0 >= -1e-12 && b1 >= -1e-12 && b2 >= -1e-12) hit = UvHit{&t, b1, b2, false};
        } else if (b0 > 1e-9 && b1 > 1e-9 && b2 > 1e-9) {
            hit->overlapped = true;
            break;
        }
    }
    return hit;
}

TEST(UvLocator, AnswersAsTestingEveryTriangleInFullWouldOnAnyNumberOfThreads) {
    // Triangles strewn over the unit square: a grid of shared edges, overlapping ones of every
    // size and slivers; points inside them, on their corners and edges, a hair off their edges,
    // between them and beyond the square.
    uint64_t state = 12345;
    const auto random = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) * 0x1.0p-53;
    };
    std::vector<Uv> uvs;
    Triangles triangles;
    for (int j = 0; j <= 20; ++j) {
        for (int i = 0; i <= 20; ++i) uvs.push_back({i / 20.0, j / 20.0});
    }
    for (uint32_t j = 0; j < 20; ++j) {
        for (uint32_t i = 0; i < 20; ++i) {
            const uint32_t a = j * 21 + i;
            triangles.push_back({a, a + 1, a + 22});
            triangles.push_back({a, a + 22, a + 21});
        }
    }
    for (int k = 0; k < 600; ++k) {
        // Every seventh beyond the square, where no point is: the grid leaves it out.
        const Uv a{random() + (k % 7 == 0 ? 1.5 : 0.0), random()};
        const double size = k % 3 == 0 ? 0.3 : 0.02;
        const Uv b{a[0] + size * random(), a[1] + size * random()};
        // Every fifth a sliver: its third corner a millionth of its length off its first edge.
        const double off = k % 5 == 0 ? 1e-6 * random() : random();
        const Uv c{a[0] + (b[0] - a[0]) * 0.5 - (b[1] - a[1]) * off,
                   a[1] + (b[1] - a[1]) * 0.5 + (b[0] - a[0]) * off};
        const auto first = uint32_t(uvs.size());
        uvs.insert(uvs.end(), {a, b, c});
        triangles.push_back({first, first + 1, first + 2});
    }
    const UvMeshes meshes({{uvs, triangles}});
    const UvLayout layout = meshes.layout();
    std::vector<Uv> points;
    for (int k = 0; k < 20000; ++k) points.push_back({random() * 1.2 - 0.1, random() * 1.2 - 0.1});
    for (const UvTriangle& t : layout.triangles) {
        const UvCorners c = layout.corners(t);
        if (c[0][0] >= 1.5) continue;  // left out
        for (int i = 0; i < 3; ++i) {
            const Uv& p = c[i];
            const Uv& q = c[(i + 1) % 3];
            points.push_back(p);
            for (const double along : {0.5, 0.25}) {
                const Uv on{p[0] + (q[0] - p[0]) * along, p[1] + (q[1] - p[1]) * along};
                points.push_back(on);
                for (const double hair : {1e-13, -1e-13, 1e-10, -1e-10}) {
                    points.push_back({on[0] - (q[1] - p[1]) * hair, on[1] + (q[0] - p[0]) * hair});
                }
            }
        }
    }
    const UvRect unit{0.0, 0.0, 1.0, 1.0};
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const UvLocator locator(layout, unit, threads);
        std::size_t found = 0, overlapped = 0, differing = 0;
        for (const Uv& p : points) {
            const std::optional<UvHit> expected = everyTriangleTested(layout, p[0], p[1]);
            const std::optional<UvHit> got = locator.find(p[0], p[1]);
            const bool same =
                expected.has_value() == got.has_value() &&
                (!got || (got->triangle == expected->triangle && got->b1 == expected->b1 &&
                          got->b2 == expected->b2 && got->overlapped == expected->overlapped));
            if (!same && ++differing <= 5) ADD_FAILURE() << "at " << p[0] << ", " << p[1];
            found += got ? 1 : 0;
            overlapped += got && got->overlapped ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
        // The points are of every kind: on a triangle, on overlapping ones, on none.
        EXPECT_GT(found, points.size() / 2);
        EXPECT_GT(overlapped, points.size() / 10);
        EXPECT_LT(found, points.size());

        // Looked up sixteen at a time, as a texel's samples are: the same answers.
        std::vector<std::optional<UvHit>> batch(points.size());
        for (std::size_t first = 0; first < points.size(); first += 16) {
            locator.findAll(points.data() + first, std::min<std::size_t>(16, points.size() - first),
                            batch.data() + first);
        }
        std::size_t batchDiffering = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::optional<UvHit> one = locator.find(points[i][0], points[i][1]);
            const bool same =
                one.has_value() == batch[i].has_value() &&
                (!one || (one->triangle == batch[i]->triangle && one->b1 == batch[i]->b1 &&
                          one->b2 == batch[i]->b2 && one->overlapped == batch[i]->overlapped));
            batchDiffering += same ? 0 : 1;
        }
        EXPECT_EQ(batchDiffering, 0u);

        // A texel's shortcut gives what looking up every point of the texel would.
        std::size_t shortcuts = 0, wrong = 0;
        for (int k = 0; k < 20000; ++k) {
            const double size = (k % 4 + 1) * 1e-3;
            const double u0 = random() * 1.1 - 0.05, v0 = random() * 1.1 - 0.05;
            const UvTriangle* sole = locator.soleTriangle(u0, v0, u0 + size, v0 + size);
            if (sole == nullptr) continue;
            ++shortcuts;
            for (const double a : {0.0, 0.25, 0.5, 1.0}) {
                for (const double b : {0.0, 0.75, 1.0}) {
                    const double u = u0 + a * size, v = v0 + b * size;
                    const std::optional<UvHit> full = everyTriangleTested(layout, u, v);
                    const auto [b1, b2] = locator.barycentrics(*sole, u, v);
                    if (!full || full->triangle != sole || full->b1 != b1 || full->b2 != b2 ||
                        full->overlapped) {
                        if (++wrong <= 5) ADD_FAILURE() << "shortcut at " << u << ", " << v;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_GT(shortcuts, 1000u);  // taken for most texels inside a triangle
    }
}

TEST(UvLayout, TouchingAnEdgeIsNoOverlap) {
    const UvLayout layout = testLayout();
    const UvCorners a = layout.corners(layout.triangles[0]);
    EXPECT_TRUE(overlaps(a, {0.0, 0.0, 1.0, 1.0}));
    EXPECT_TRUE(overlaps(a, {0.9, 0.0, 5.0, 0.5}));
    EXPECT_FALSE(overlaps(a, {1.0, 0.0, 2.0, 1.0}));  // along u = 1
    EXPECT_FALSE(overlaps(a, {0.0, 0.6, 0.3, 1.0}));  // beyond the diagonal, inside the bounds
}

TEST(TexelPadding, UncoveredTexelsTakeTheNearestCoveredOneWithinTheRadius) {
    // 7 x 1 texels: covered at 1 and 5.
    const std::vector<uint8_t> covered = {0, 1, 0, 0, 0, 1, 0};
    const TexelRect all{0, 0, 7, 1};
    const std::vector<int64_t> sources = paddingSources(covered, 7, 1, paddingOffsets(1), all);
    EXPECT_EQ(sources, (std::vector<int64_t>{1, 1, 1, -1, 5, 5, 5}));
    // Radius 2: texel 3 is as near to 1 as to 5 and takes the first in row order, 1.
    EXPECT_EQ(paddingSources(covered, 7, 1, paddingOffsets(2), all)[3], 1);
    // Only the wanted texels are looked at; a source may lie outside them.
    EXPECT_EQ(paddingSources(covered, 7, 1, paddingOffsets(1), {2, 0, 5, 1}),
              (std::vector<int64_t>{-1, -1, 1, -1, 5, -1, -1}));
}

TEST(TexelPadding, OnlyTexelsNearAnUncoveredWantedTexelAreReached) {
    // 6 x 3 texels, the wanted ones the middle 2 x 1 (texels 8 and 9), texel 9 uncovered; the
    // uncovered texels outside the wanted ones reach nothing.
    std::vector<uint8_t> covered(18, 1);
    covered[9] = 0;
    covered[0] = covered[17] = 0;
    const TexelRect wanted{2, 1, 4, 2};
    EXPECT_EQ(paddingReach(covered, 6, 3, wanted, 1), (std::vector<uint8_t>{0, 0, 1, 1, 1, 0,  //
                                                                            0, 0, 1, 1, 1, 0,  //
                                                                            0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(paddingReach(covered, 6, 3, wanted, 2), (std::vector<uint8_t>{0, 1, 1, 1, 1, 1,  //
                                                                            0, 1, 1, 1, 1, 1,  //
                                                                            0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(paddingReach(covered, 6, 3, wanted, 0), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0,  //
                                                                            0, 0, 0, 1, 0, 0,  //
                                                                            0, 0, 0, 0, 0, 0}));
    // A wanted region covered whole reaches nothing.
    covered[9] = 1;
    EXPECT_EQ(paddingReach(covered, 6, 3, wanted, 3), std::vector<uint8_t>(18, 0));
}

TEST(TexelPadding, OffsetsAreNearestFirstAndWithinTheRadius) {
    const auto offsets = paddingOffsets(2);
    EXPECT_EQ(offsets.size(), 12u);  // the 5 x 5 square without its centre and four corners
    EXPECT_EQ(offsets.front(), (std::array<int, 2>{0, -1}));
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        const auto d = [](const std::array<int, 2>& o) { return o[0] * o[0] + o[1] * o[1]; };
        EXPECT_LE(d(offsets[i - 1]), d(offsets[i]));
    }
}

TEST(UdimTiles, NumbersRectanglesAndFileNames) {
    EXPECT_EQ(udimTileAt(0.5, 0.5), 1001);
    EXPECT_EQ(udimTileAt(1.0, 0.0), 1002);
    EXPECT_EQ(udimTileAt(9.99, 2.5), 1030);
    EXPECT_EQ(udimTileAt(10.0, 0.5), 0);
    EXPECT_EQ(udimTileAt(-0.1, 0.5), 0);
    const UvRect r = udimTileRect(1023);
    EXPECT_EQ((std::array<double, 4>{r.u0, r.v0, r.u1, r.v1}),
              (std::array<double, 4>{2.0, 2.0, 3.0, 3.0}));
    EXPECT_EQ(udimTilePath("out/thick.exr", 1002), "out/thick.1002.exr");
    EXPECT_EQ(udimTilePath("thick", 1001), "thick.1001");
}

TEST(UdimTiles, TileListsAreReadOrRefused) {
    EXPECT_EQ(parseUdimTileList("1001,1003-1005"), (std::vector<int>{1001, 1003, 1004, 1005}));
    EXPECT_EQ(parseUdimTileList("1004,1001-1002,1002"), (std::vector<int>{1001, 1002, 1004}));
    for (const char* bad : {"", "1001,", "abc", "1001-", "1005-1003", "1000", "10000", "1001 ",
                            "1001-1002-1003", "99999999999999"}) {
        EXPECT_THROW(parseUdimTileList(bad), std::invalid_argument) << bad;
    }
}

TEST(UdimTiles, TilesWithTrianglesAreThoseTheyOverlap) {
    const UvLayout layout = testLayout();
    // A lies in 1001 and touches 1002 along u = 1 only; B spans 1002 and 1003, C 1003 and 1004.
    EXPECT_EQ(udimTilesWithTriangles(layout), (std::vector<int>{1001, 1002, 1003, 1004}));
    const UvMeshes one({{std::vector<Uv>{{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}}, {{0, 1, 2}}}});
    EXPECT_EQ(udimTilesWithTriangles(one.layout()), (std::vector<int>{1001}));
}

}  // namespace
