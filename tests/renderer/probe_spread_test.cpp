// A spread of probe directions, in a bake and in a camera render: on a slab far wider than it is
// thick, the mean thickness over the interior of its top face is the cone's mean of t / cos(theta),
// t ln(1 / cos a) / (1 - cos a) for directions uniform in solid angle and 2 t / (1 + cos a) for
// cosine-weighted ones, a being half the opening angle; without a spread it is t everywhere.
#include <gtest/gtest.h>

#include <cmath>

#include "base/constants.h"
#include "box_model.h"
#include "exr_image.h"
#include "renderer_process.h"

namespace {

constexpr double kWidth = 40.0;  // of the slab along x and y
constexpr double kThickness = 1.0;
// Far enough from the slab's sides that no probe of a 120-degree cone leaves through them.
constexpr double kInterior = 3.0;
struct SpreadCase {
    const char* name;
    bool bake;
    const char* spread;
    const char* distribution;
    double expected;  // mean backDistance over the top face's interior
};

double halfAngle(double spreadDegrees) {
    return spreadDegrees * 0.5 * kPi / 180.0;
}
const double kCos60 = std::cos(halfAngle(120.0));

const SpreadCase kCases[] = {
    {"bake_without_spread", true, "0", "uniform", kThickness},
    {"bake_uniform_120", true, "120", "uniform",
     kThickness* std::log(1.0 / kCos60) / (1.0 - kCos60)},
    {"bake_cosine_120", true, "120", "cosine", 2.0 * kThickness / (1.0 + kCos60)},
    {"camera_uniform_120", false, "120", "uniform",
     kThickness* std::log(1.0 / kCos60) / (1.0 - kCos60)},
    {"camera_cosine_120", false, "120", "cosine", 2.0 * kThickness / (1.0 + kCos60)},
};

void PrintTo(const SpreadCase& c, std::ostream* out) {
    *out << c.name;
}

class SlabThickness : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SlabThickness, IsTheConesMeanOverTheTopFace) {
    const SpreadCase& c = GetParam();
    ScratchFolder scratch;
    const std::string slab =
        scratch.write("slab.obj", boxObjBetween({0.0, 0.0, 0.0}, {kWidth, kWidth, kThickness}));
    std::vector<std::string> arguments = {"--mesh",         slab,
                                          "--samples",      "64",
                                          "--spread",       c.spread,
                                          "--distribution", c.distribution,
                                          "--exr",          scratch.file("out.exr"),
                                          "--png",          scratch.file("out.png")};
    if (c.bake) {
        arguments.insert(arguments.begin(), "bake");
        arguments.insert(arguments.end(), {"--resolution", "96"});
    } else {
        // Looking down at the top face from above one of its corners.
        arguments.insert(arguments.end(), {"--width", "120", "--height", "90", "--camera-position",
                                           "-10,-10,40", "--camera-target", "20,20,0"});
    }
    const RendererRun run = runRenderer(scratch, arguments);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out.exr"));
    EXPECT_EQ(std::stod(image.attribute("vantrel/spread")), std::stod(c.spread));
    EXPECT_EQ(image.attribute("vantrel/distribution"), c.distribution);

    // Pixels and texels whose every sample lies in the interior of the top face.
    double sum = 0.0, smallest = 1e9, largest = 0.0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        if (image.value("coverage", i) != 1.0f) continue;
        const Vec3 p = image.vector("position", i);
        if (std::abs(p.z - kThickness) > 1e-4 || p.x < kInterior || p.x > kWidth - kInterior ||
            p.y < kInterior || p.y > kWidth - kInterior) {
            continue;
        }
        const double d = image.value("backDistance", i);
        sum += d;
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
        ++counted;
    }
    ASSERT_GT(counted, 500u);
    EXPECT_NEAR(sum / double(counted), c.expected, 0.003 * c.expected);
    if (std::string(c.spread) == "0") {
        EXPECT_NEAR(smallest, kThickness, 1e-5);
        EXPECT_NEAR(largest, kThickness, 1e-5);
    } else {
        // Every pixel averages its own directions: none is a single probe along the normal, and
        // none leaves the cone (t / cos a is the longest way through).
        EXPECT_GT(smallest, kThickness * 1.01);
        EXPECT_LT(largest, kThickness / kCos60);
    }
}

INSTANTIATE_TEST_SUITE_P(Spread, SlabThickness, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
