// Models of several parts: two boxes baked in place with their parts matched by name give what the
// same boxes give baked apart; what the plug-in's rays see decides whether a box holding another
// is its full height thick or only down to the one inside; a mesh bakes into the texture-coordinate
// set asked for; and what cannot be matched or has no such set is refused with its names.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "box_model.h"
#include "exr_image.h"
#include "gltf_fixture.h"
#include "renderer_process.h"

namespace {

constexpr int kResolution = 64;
constexpr double kGrowth = 0.05;  // of each high box on every side
constexpr double kCageGrowth = 0.2;

std::array<double, 3> grown(const std::array<double, 3>& corner, double by) {
    return {corner[0] + by, corner[1] + by, corner[2] + by};
}

// Two boxes of different sizes, B beside A across a gap of 0.06 along x, or moved `apart` further
// along each axis, where no ray along an axis from one meets the other: grown by 0.05, their high
// boxes overlap by 0.04 in place, so that a projection along A's normals meets B's high box first
// and a ray through A's high box meets B's.
struct TwoBoxes {
    std::array<double, 3> aLow{0, 0, 0}, aHigh{1.0, 0.8, 0.6};
    std::array<double, 3> bLow, bHigh;
    explicit TwoBoxes(double apart)
        : bLow{1.06 + apart, apart, apart}, bHigh{1.86 + apart, 0.5 + apart, 0.9 + apart} {}

    // The low boxes with their islands side by side in texture space, the high and cage boxes
    // grown (the cage's in the other order: matched by name, order does not count).
    std::string low() const {
        return NamedBoxes()
            .add("A_low", aLow, aHigh, true, {0.0, 0.5})
            .add("B_LOW", bLow, bHigh, true, {0.5, 1.0})
            .text();
    }
    std::string high() const {
        return NamedBoxes()
            .add("A_high", grown(aLow, -kGrowth), grown(aHigh, kGrowth))
            .add("B_high.001", grown(bLow, -kGrowth), grown(bHigh, kGrowth))
            .text();
    }
    std::string cage(bool byName) const {
        NamedBoxes cage;
        const auto add = [&](const char* name, const std::array<double, 3>& low,
                             const std::array<double, 3>& high) {
            cage.add(name, grown(low, -kCageGrowth), grown(high, kCageGrowth));
        };
        if (byName) {
            add("B_cage", bLow, bHigh);
            add("A_cage", aLow, aHigh);
        } else {
            add("A_cage", aLow, aHigh);
            add("B_cage", bLow, bHigh);
        }
        return cage.text();
    }
};

// A bake of the two boxes onto their high boxes, with `more` options.
RendererRun bakeBoxes(const ScratchFolder& scratch, double apart, bool matchNames, bool cage,
                      std::vector<std::string> more) {
    const TwoBoxes boxes(apart);
    more.insert(more.end(), {"--high", scratch.write("high.obj", boxes.high()), "--front", "0.1",
                             "--rear", "0.1"});
    if (cage)
        more.insert(more.end(), {"--cage", scratch.write("cage.obj", boxes.cage(matchNames))});
    if (matchNames) more.push_back("--match-names");
    return runBake(scratch, scratch.write("low.obj", boxes.low()), kResolution, more);
}

TEST(BakeParts, TwoBoxesInPlaceMatchedByNameBakeAsTheyDoApart) {
    struct Case {
        const char* what;
        bool cage;
        std::vector<std::string> probe;  // the nearer of the two rays' hits is kept: one ray too
    };
    const Case cases[] = {
        {"along the normals", false, {"--set", "traceFront=1"}},
        {"through the cages", true, {"--set", "traceFront=1"}},
        {"the front ray alone", false, {"--set", "traceFront=1", "--set", "traceBack=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder inPlace, apart, unmatched;
        RendererRun run = bakeBoxes(inPlace, 0.0, true, c.cage, c.probe);
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        run = bakeBoxes(apart, 5.0, false, c.cage, c.probe);
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        run = bakeBoxes(unmatched, 0.0, false, c.cage, c.probe);
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        const ExrImage a(inPlace.file("out/thick.exr")), b(apart.file("out/thick.exr")),
            d(unmatched.file("out/thick.exr"));
        EXPECT_EQ(a.attribute("vantrel/bake/matchNames"), "yes");

        std::size_t covered = 0, differentUnmatched = 0;
        for (std::size_t i = 0; i < a.pixelCount(); ++i) {
            for (const char* channel :
                 {"frontDistance", "backDistance", "signedDistance", "coverage"}) {
                EXPECT_NEAR(a.value(channel, i), b.value(channel, i), 1e-5) << channel << " " << i;
                differentUnmatched +=
                    std::abs(d.value(channel, i) - b.value(channel, i)) > 0.01f ? 1 : 0;
            }
            covered += a.value("coverage", i) > 0.0f ? 1 : 0;
        }
        EXPECT_GT(covered, std::size_t(kResolution * kResolution / 4));
        // Not matched, the boxes in place see each other: the fixture shows what matching does.
        EXPECT_GT(differentUnmatched, 100u);
    }
}

// A box 2 x 1 x 2 holding a flat box 0.3 above its floor and 0.3 below its top, which has no
// texture coordinates of its own.
std::string boxInBox(const std::string& innerName) {
    return NamedBoxes()
        .add("Outer", {0, 0, 0}, {2, 1, 2}, true)
        .add(innerName, {0.5, 0.3, 0.5}, {1.5, 0.7, 1.5})
        .text();
}

struct SeenCase {
    const char* raysSee;
    const char* innerName;
    double thickness;  // of the outer box's top over the inner box
};

TEST(BakeParts, WhatTheRaysSeeDecidesTheThicknessOverAPartInside) {
    const SeenCase cases[] = {{"all", "Inner", 0.3},
                              {"mesh", "Inner", 1.0},
                              {"group", "Inner", 1.0},
                              {"group", "Outer.001", 0.3},
                              {"mesh", "Outer.001", 1.0}};
    for (const SeenCase& c : cases) {
        SCOPED_TRACE(std::string(c.raysSee) + ", inner box '" + c.innerName + "'");
        ScratchFolder scratch;
        const RendererRun run = runBake(scratch, scratch.write("box.obj", boxInBox(c.innerName)),
                                        kResolution, {"--rays-see", c.raysSee});
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        const ExrImage image(scratch.file("out/thick.exr"));
        // The top face (+y, kFaces[1]): u runs along z, v along x, over 2 each.
        const Island top = islandOf(kFaces[1]);
        std::size_t over = 0;
        for (int y = 0; y < kResolution; ++y) {
            for (int x = 0; x < kResolution; ++x) {
                const double u = (x + 0.5) / kResolution, v = 1.0 - (y + 0.5) / kResolution;
                const double pz = (u - top.u0) / (top.u1 - top.u0) * 2.0;
                const double px = (v - top.v0) / (top.v1 - top.v0) * 2.0;
                if (!(px > 0.6 && px < 1.4 && pz > 0.6 && pz < 1.4)) continue;
                const std::size_t i = std::size_t(y) * kResolution + x;
                ASSERT_EQ(image.value("coverage", i), 1.0f);
                EXPECT_NEAR(image.value("backDistance", i), c.thickness, 1e-5) << x << ", " << y;
                ++over;
            }
        }
        EXPECT_GT(over, 50u);
    }
}

TEST(BakeParts, ACameraRenderSeesAsAskedToo) {
    for (const auto& [raysSee, thickness] : {std::pair{"all", 0.3}, std::pair{"mesh", 1.0}}) {
        SCOPED_TRACE(raysSee);
        ScratchFolder scratch;
        const RendererRun run = runRenderer(scratch, {"--mesh",
                                                      scratch.write("box.obj", boxInBox("Inner")),
                                                      "--camera-position",
                                                      "1,5,1",
                                                      "--camera-target",
                                                      "1,0,1",
                                                      "--camera-up",
                                                      "0,0,-1",
                                                      "--width",
                                                      "8",
                                                      "--height",
                                                      "8",
                                                      "--samples",
                                                      "1",
                                                      "--rays-see",
                                                      raysSee,
                                                      "--exr",
                                                      scratch.file("frame.exr"),
                                                      "--png",
                                                      scratch.file("frame.png")});
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        const ExrImage image(scratch.file("frame.exr"));
        EXPECT_NEAR(image.value("backDistance", 4 * 8 + 4), thickness, 1e-5);
    }
}

// A glTF file of a unit square in the xy plane whose two texture-coordinate sets lay it out apart:
// set 0 on the left half of texture space (u = x / 2, the file's v = y), set 1 on the right half,
// turned (u = 0.5 + y / 2, v = x).
std::string squareWithTwoUvSets() {
    std::string positions, normals, first, second, indices;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        for (float value : {c[0], c[1], 0.0f}) append(positions, value);
        for (float value : {0.0f, 0.0f, 1.0f}) append(normals, value);
        for (float value : {c[0] / 2, c[1]}) append(first, value);
        for (float value : {0.5f + c[1] / 2, c[0]}) append(second, value);
    }
    for (int k : {0, 1, 2, 0, 2, 3}) append(indices, uint16_t(k));
    const std::string buffer = positions + normals + first + second + indices;
    const auto view = [](std::size_t offset, std::size_t length) {
        return R"({"buffer": 0, "byteOffset": )" + std::to_string(offset) + R"(, "byteLength": )" +
               std::to_string(length) + "}";
    };
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Square", "mesh": 0}],
  "meshes": [{"name": "Square", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1,
    "TEXCOORD_0": 2, "TEXCOORD_1": 3}, "indices": 4}]}],
  "buffers": [{"byteLength": )" +
           std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
           base64(buffer) + R"("}],
  "bufferViews": [)" +
           view(0, 48) + ", " + view(48, 48) + ", " + view(96, 32) + ", " + view(128, 32) + ", " +
           view(160, 12) + R"(],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 3, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 4, "componentType": 5123, "count": 6, "type": "SCALAR"}]})";
}

TEST(BakeParts, AMeshBakesIntoTheTextureCoordinateSetAsked) {
    for (const int set : {0, 1}) {
        SCOPED_TRACE("set " + std::to_string(set));
        ScratchFolder scratch;
        const RendererRun run =
            runBake(scratch, scratch.write("square.gltf", squareWithTwoUvSets()), 32,
                    {"--uv-set", std::to_string(set), "--padding", "0"});
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        const ExrImage image(scratch.file("out/thick.exr"));
        std::size_t covered = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::size_t i = std::size_t(y) * 32 + x;
                const double u = (x + 0.5) / 32, v = 1.0 - (y + 0.5) / 32;
                const bool inSet = set == 0 ? u < 0.5 : u > 0.5;
                EXPECT_EQ(image.value("coverage", i), inSet ? 1.0f : 0.0f) << x << ", " << y;
                if (!inSet) continue;
                // glTF's v runs down the image: the renderer's v is 1 - the file's.
                const Vec3 expected =
                    set == 0 ? Vec3{2 * u, 1 - v, 0} : Vec3{1 - v, 2 * (u - 0.5), 0};
                EXPECT_NEAR(length(image.vector("position", i) - expected), 0.0, 1e-5)
                    << x << ", " << y;
                ++covered;
            }
        }
        EXPECT_EQ(covered, 32u * 16u);
        if (set != 0) {
            EXPECT_EQ(image.attribute("vantrel/bake/uvSet"), "1");
        }
    }
}

struct RefusedCase {
    const char* what;
    std::vector<std::string> arguments;  // after the low file's, given as LOW
    const char* message;
};

TEST(BakeParts, WhatCannotBeMatchedOrHasNoSuchSetIsRefusedWithItsNames) {
    ScratchFolder files;
    const TwoBoxes boxes(0.0);
    const std::string low = files.write("low.obj", boxes.low());
    const std::string onlyA =
        files.write("a.obj", NamedBoxes().add("A_high", {0, 0, 0}, {1, 1, 1}).text());
    const RefusedCase cases[] = {
        {"a low part without a high one",
         {"--mesh", low, "--high", onlyA, "--match-names"},
         "no mesh of it matches mesh 'B_LOW' of '"},
        {"a low part without a cage",
         {"--mesh", low, "--high", files.write("high.obj", boxes.high()), "--cage", onlyA,
          "--match-names"},
         "no mesh of it matches mesh 'B_LOW'"},
        {"a set the mesh does not have",
         {"--mesh", low, "--uv-set", "1"},
         "mesh 'A_low' has 1 texture-coordinate set (set 0), not set 1"},
        {"a set beyond the glTF's two",
         {"--mesh", files.write("square.gltf", squareWithTwoUvSets()), "--uv-set", "2"},
         "mesh 'Square' has 2 texture-coordinate sets (0 to 1), not set 2"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        std::vector<std::string> arguments = {"bake"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"--exr", scratch.file("out.exr")});
        const RendererRun run = runRenderer(scratch, arguments);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("out.exr")));
    }
    // A mesh of the high model that no low mesh matches is left out, with a warning naming it.
    ScratchFolder scratch;
    const std::string extra = files.write(
        "extra.obj", NamedBoxes()
                         .add("A_high", grown(boxes.aLow, -kGrowth), grown(boxes.aHigh, kGrowth))
                         .add("B_high", grown(boxes.bLow, -kGrowth), grown(boxes.bHigh, kGrowth))
                         .add("Stray_high", {5, 5, 5}, {6, 6, 6})
                         .text());
    const RendererRun run =
        runBake(scratch, low, 16, {"--high", extra, "--front", "0.1", "--match-names"});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    EXPECT_NE(run.errors.find("meshes 'Stray_high' of '" + extra + "' match no mesh of '" + low +
                              "' by name and are left out"),
              std::string::npos)
        << run.errors;
}

}  // namespace
