// A bake onto another mesh: the box baked from a slightly larger box gives the larger box's
// thickness at its points, projected along the box's normals or, from a cage, along the rays
// through the cage; a larger box beyond reach covers nothing and the run says how much; a tile
// baked alone is the same image, bit for bit, as in a whole run with several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "box_model.h"
#include "exr_image.h"
#include "renderer_process.h"

namespace {

constexpr std::array<double, 3> kLow = {2.0, 1.0, 0.5};  // the baked box, from the origin
constexpr double kGrowth = 0.05;                         // of the larger box on every side
constexpr int kResolution = 96;

std::array<double, 3> grown(const std::array<double, 3>& corner, double by) {
    return {corner[0] + by, corner[1] + by, corner[2] + by};
}

// The larger box, the one shaded.
std::string highBox(const ScratchFolder& scratch) {
    return scratch.write("high.obj",
                         boxObjBetween(grown({0, 0, 0}, -kGrowth), grown(kLow, kGrowth)));
}

RendererRun bake(const ScratchFolder& scratch, const std::vector<std::string>& more) {
    return runBake(scratch, scratch.write("low.obj", boxObjBetween({0, 0, 0}, kLow)), kResolution,
                   more);
}

// The baked box's point and face under the centre of texel (x, y), if any.
struct BoxPoint {
    Vec3 point;
    const Face* face;
};
std::optional<BoxPoint> lowPointAt(int x, int y) {
    const double u = (x + 0.5) / kResolution, v = 1.0 - (y + 0.5) / kResolution;
    for (const Face& f : kFaces) {
        const Island i = islandOf(f);
        if (!(u > i.u0 && u < i.u1 && v > i.v0 && v < i.v1)) continue;
        const int a = (f.axis + 1) % 3, b = (f.axis + 2) % 3;
        double p[3];
        p[f.axis] = f.side > 0 ? kLow[f.axis] : 0.0;
        p[a] = (u - i.u0) / (i.u1 - i.u0) * kLow[a];
        p[b] = (v - i.v0) / (i.v1 - i.v0) * kLow[b];
        return BoxPoint{{p[0], p[1], p[2]}, &f};
    }
    return std::nullopt;
}

double component(const Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

TEST(HighToLow, AlongTheNormalsThePointsAndThicknessAreTheLargerBoxs) {
    ScratchFolder scratch;
    const RendererRun run = bake(scratch, {"--high", highBox(scratch), "--front", "0.1"});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out/thick.exr"));
    EXPECT_EQ(image.attribute("vantrel/bake/high"), scratch.file("high.obj"));
    EXPECT_EQ(image.attribute("vantrel/bake/front"), "0.1");
    EXPECT_GT(std::stod(image.attribute("vantrel/bake/rear")), 0.0);
    std::size_t checked = 0;
    for (int y = 0; y < kResolution; ++y) {
        for (int x = 0; x < kResolution; ++x) {
            const std::size_t i = std::size_t(y) * kResolution + x;
            const auto low = lowPointAt(x, y);
            if (!low || image.value("coverage", i) != 1.0f) continue;
            const int axis = low->face->axis;
            EXPECT_NEAR(image.value("backDistance", i), kLow[axis] + 2.0 * kGrowth, 1e-5);
            // Moved along the face's normal onto the larger box's face.
            Vec3 expected = low->point;
            const double plane = low->face->side > 0 ? kLow[axis] + kGrowth : -kGrowth;
            (axis == 0 ? expected.x : axis == 1 ? expected.y : expected.z) = plane;
            const Vec3 baked = image.vector("position", i);
            EXPECT_NEAR(length(baked - expected), 0.0, 1e-5) << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 6u * 600u);
}

// A cage of the box scaled by 1.5 about its centre: the projection rays run from the cage to the
// centre, so each point lands where that line leaves the larger box, on whichever face that is.
TEST(HighToLow, FromACageThePointsLieOnTheLinesToTheCentre) {
    ScratchFolder scratch;
    const Vec3 centre{kLow[0] / 2, kLow[1] / 2, kLow[2] / 2};
    std::array<double, 3> cageLow, cageHigh;
    for (int k = 0; k < 3; ++k) {
        cageLow[k] = kLow[k] / 2 - 1.5 * kLow[k] / 2;
        cageHigh[k] = kLow[k] / 2 + 1.5 * kLow[k] / 2;
    }
    const std::string cage = scratch.write("cage.obj", boxObjBetween(cageLow, cageHigh));
    const RendererRun run = bake(scratch, {"--high", highBox(scratch), "--cage", cage});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out/thick.exr"));
    EXPECT_EQ(image.attribute("vantrel/bake/cage"), cage);

    // Where the line from the centre through p leaves the larger box, and through which axis.
    const auto landing = [&](const Vec3& p, int& axis) {
        const Vec3 d = p - centre;
        double scale = 1e9;
        for (int k = 0; k < 3; ++k) {
            const double s = (kLow[k] / 2 + kGrowth) / std::abs(component(d, k));
            if (s < scale) scale = s, axis = k;
        }
        return centre + d * scale;
    };
    std::size_t onOwnFace = 0, onAnother = 0;
    for (int y = 0; y < kResolution; ++y) {
        for (int x = 0; x < kResolution; ++x) {
            const std::size_t i = std::size_t(y) * kResolution + x;
            const auto low = lowPointAt(x, y);
            if (!low || image.value("coverage", i) != 1.0f) continue;
            // Only texels whose every sample lands on one face: the texel's corners agree.
            const Vec3 texel = low->point;
            int axis = -1;
            landing(texel, axis);
            bool agree = true;
            const int a = (low->face->axis + 1) % 3, b = (low->face->axis + 2) % 3;
            const Island island = islandOf(*low->face);
            for (double du : {-0.5, 0.5}) {
                for (double dv : {-0.5, 0.5}) {
                    Vec3 p = texel;
                    (a == 0   ? p.x
                     : a == 1 ? p.y
                              : p.z) += du / kResolution / (island.u1 - island.u0) * kLow[a];
                    (b == 0   ? p.x
                     : b == 1 ? p.y
                              : p.z) += dv / kResolution / (island.v1 - island.v0) * kLow[b];
                    int cornerAxis = -1;
                    landing(p, cornerAxis);
                    agree = agree && cornerAxis == axis;
                }
            }
            if (!agree) continue;
            EXPECT_NEAR(image.value("backDistance", i), kLow[axis] + 2.0 * kGrowth, 1e-4)
                << x << ", " << y;
            if (axis == low->face->axis) {
                // On its own face the landing point moves linearly with the point: the texel's
                // mean position is its centre's landing point.
                EXPECT_NEAR(length(image.vector("position", i) - landing(texel, axis)), 0.0, 1e-4)
                    << x << ", " << y;
                ++onOwnFace;
            } else {
                EXPECT_NEAR(std::abs(component(image.vector("position", i) - centre, axis)),
                            kLow[axis] / 2 + kGrowth, 1e-4);
                ++onAnother;
            }
        }
    }
    EXPECT_GT(onOwnFace, 6u * 300u);
    EXPECT_GT(onAnother, 100u);  // the cage's rays, not the normals: these leave by another face
}

TEST(HighToLow, ASurfaceBeyondReachIsRefusedCountingEveryTexel) {
    ScratchFolder scratch;
    // The default distances are 1% of the box's diameter: 0.023, less than the 0.05 between them.
    const RendererRun run = bake(scratch, {"--high", highBox(scratch)});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out/thick.exr")));
    const std::string said = "covers no texel: the samples of ";
    const std::size_t at = run.errors.find(said);
    ASSERT_NE(at, std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--front"), std::string::npos) << run.errors;
    const std::size_t counted = std::stoul(run.errors.substr(at + said.size()));

    // Every texel the box's own bake covers has samples that found nothing.
    ScratchFolder own;
    const RendererRun ownRun = bake(own, {});
    ASSERT_TRUE(ownRun.exited && ownRun.exitCode == 0) << ownRun.errors;
    const ExrImage ownImage(own.file("out/thick.exr"));
    std::size_t covered = 0;
    for (std::size_t i = 0; i < ownImage.pixelCount(); ++i)
        covered += ownImage.value("coverage", i) > 0.0f ? 1 : 0;
    EXPECT_EQ(counted, covered) << run.errors;
}

TEST(HighToLow, ATileBakedAloneIsTheSameImageAsInAWholeRun) {
    ScratchFolder whole, alone;
    const std::vector<std::string> common = {"--udim", "--spread", "90", "--front", "0.1"};
    // Face 0's island moved to tile 1002.
    const auto run = [&](const ScratchFolder& s, std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        more.insert(more.begin(), {"--high", highBox(s)});
        return runBake(s, s.write("low.obj", boxObjBetween({0, 0, 0}, kLow, 1.0)), 48, more);
    };
    RendererRun r = run(whole, {"--threads", "2"});
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.errors;
    r = run(alone, {"--threads", "1", "--tiles", "1002"});
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.errors;
    const ExrImage a(whole.file("out/thick.1002.exr")), b(alone.file("out/thick.1002.exr"));
    std::size_t covered = 0;
    for (const std::string& channel : a.channelNames()) {
        for (std::size_t i = 0; i < a.pixelCount(); ++i)
            ASSERT_EQ(a.value(channel, i), b.value(channel, i)) << channel << " " << i;
    }
    for (std::size_t i = 0; i < a.pixelCount(); ++i) covered += a.value("coverage", i) > 0.0f;
    EXPECT_GT(covered, 200u);
}

}  // namespace
