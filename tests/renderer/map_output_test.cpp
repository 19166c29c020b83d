// Maps as engines take them: a 16-bit PNG of the box's thickness holds each texel's value on the
// range asked for, padding included; a TIFF of its normals holds 0.5 + 0.5 n per face; <UDIM>
// names a file per tile; a camera render's map holds its frame's values; with --padding all no
// texel is left empty and each takes the nearest covered texel's values, as a search of the
// test's own finds them.
#include <OpenImageIO/imagebuf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "box_model.h"
#include "exr_image.h"
#include "renderer_process.h"
#include "sources/bake/texel_padding.h"

namespace {

constexpr std::array<double, 3> kBox = {2.0, 1.0, 0.5};
constexpr int kResolution = 96;

// Every channel value of an image file, as the integers (or floats) it stores.
struct MapFile {
    int width = 0, height = 0, channels = 0;
    OIIO::TypeDesc type;
    std::vector<float> values;  // scaled back to the stored integers
    explicit MapFile(const std::string& path) {
        // Read in the type the file stores (no conversion asked for) and converted here, so
        // that the test sees the stored integers.
        OIIO::ImageBuf image(path);
        if (!image.read(0, 0, true))
            throw std::runtime_error("cannot read " + path + ": " + image.geterror());
        const OIIO::ROI all = image.roi();
        width = all.width();
        height = all.height();
        channels = all.nchannels();
        type = image.pixeltype();
        const std::size_t count = std::size_t(width) * height * channels;
        values.resize(count);
        std::vector<unsigned char> stored(count * type.size());
        if (!image.get_pixels(all, type, stored.data()))
            throw std::runtime_error("cannot read " + path + ": " + image.geterror());
        for (std::size_t i = 0; i < count; ++i) {
            if (type == OIIO::TypeDesc::UINT8) {
                values[i] = stored[i];
            } else if (type == OIIO::TypeDesc::UINT16) {
                values[i] = reinterpret_cast<const uint16_t*>(stored.data())[i];
            } else {
                values[i] = reinterpret_cast<const float*>(stored.data())[i];
            }
        }
    }
    float at(std::size_t pixel, int channel = 0) const {
        return values[pixel * std::size_t(channels) + std::size_t(channel)];
    }
};

RendererRun bakeBox(const ScratchFolder& scratch, std::vector<std::string> more,
                    double shiftU = 0.0) {
    more.insert(more.begin(), {"--padding", "8"});
    return runBake(scratch, scratch.write("box.obj", boxObjBetween({0, 0, 0}, kBox, shiftU)),
                   kResolution, more);
}

TEST(Maps, HoldEveryTexelsValueOnTheRangeInTheFormatAsked) {
    ScratchFolder scratch;
    const RendererRun run =
        bakeBox(scratch, {"--map", "backDistance=" + scratch.file("maps/thick.png"), "--map-range",
                          "0:2", "--map", "hitNormal=" + scratch.file("maps/normal.tif"), "--map",
                          "coverage=" + scratch.file("maps/coverage.tga")});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out/thick.exr"));
    const MapFile thick(scratch.file("maps/thick.png"));
    const MapFile normal(scratch.file("maps/normal.tif"));
    const MapFile coverage(scratch.file("maps/coverage.tga"));
    ASSERT_EQ(thick.type, OIIO::TypeDesc::UINT16);
    ASSERT_EQ(thick.channels, 1);
    ASSERT_EQ(normal.type, OIIO::TypeDesc::UINT16);
    ASSERT_EQ(normal.channels, 3);
    ASSERT_EQ(coverage.type, OIIO::TypeDesc::UINT8);
    std::size_t covered = 0, padded = 0;
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        const float d = image.value("backDistance", i);
        // Padded texels too: the map is every texel's value, not a picture.
        EXPECT_EQ(thick.at(i), std::round(std::min(d / 2.0, 1.0) * 65535.0)) << i;
        EXPECT_EQ(coverage.at(i), std::round(image.value("coverage", i) * 255.0)) << i;
        if (image.value("coverage", i) == 1.0f) {
            ++covered;
            // A face's normal is one of the axes, exactly: 0, 0.5 or 1 of the format's range.
            const Vec3 n = image.vector("hitNormal", i);
            for (int c = 0; c < 3; ++c) {
                const double component = c == 0 ? n.x : c == 1 ? n.y : n.z;
                EXPECT_EQ(normal.at(i, c), std::round((0.5 + 0.5 * component) * 65535.0)) << i;
            }
            // And the thickness one of the box's extents (within a level: 1 is 32767.5 levels,
            // and the baked value a few ulps either side of it).
            const auto near = [&](double extent) {
                return std::abs(thick.at(i) - extent / 2 * 65535.0) <= 1.0;
            };
            EXPECT_TRUE(near(kBox[0]) || near(kBox[1]) || near(kBox[2])) << i;
        } else if (d > 0.0f) {
            ++padded;
        }
    }
    EXPECT_GT(covered, 3000u);
    EXPECT_GT(padded, 1000u);
}

TEST(Maps, UdimNamesAFilePerTile) {
    ScratchFolder scratch;
    const RendererRun run = bakeBox(
        scratch, {"--udim", "--map", "backDistance=" + scratch.file("maps/thick.<UDIM>.png")}, 1.0);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(scratch.file("maps/thick.1001.png")));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("maps/thick.1002.png")));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("out/thick.1002.exr")));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("maps/thick.<UDIM>.png")));
}

TEST(Maps, OfACameraRenderHoldItsFrame) {
    ScratchFolder scratch;
    const RendererRun run = runRenderer(
        scratch, {"--width", "64", "--height", "40", "--exr", scratch.file("out.exr"), "--png",
                  scratch.file("out.png"), "--map", "backDistance=" + scratch.file("thick.exr"),
                  "--map", "coverage=" + scratch.file("coverage.png"), "--map-depth", "8"});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out.exr"));
    const MapFile thick(scratch.file("thick.exr"));
    const MapFile coverage(scratch.file("coverage.png"));
    ASSERT_EQ(thick.type, OIIO::TypeDesc::FLOAT);
    ASSERT_EQ(coverage.type, OIIO::TypeDesc::UINT8);
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        EXPECT_EQ(thick.at(i), image.value("backDistance", i)) << i;
        EXPECT_EQ(coverage.at(i), std::round(image.value("coverage", i) * 255.0)) << i;
    }
}

// A constant value between two of the format's steps, dithered, keeps its mean over the map (every
// 16 x 16 block holds each offset of the pattern once) while no texel moves by more than its
// rounding; undithered, it is one level everywhere. objectId is 1 in every texel, padded ones
// too.
TEST(Maps, DitheredKeepTheMeanOfAValueBetweenSteps) {
    struct Case {
        const char* range;
        bool dither;
        double mean;
        float lowest, highest;
    };
    const Case cases[] = {{"0:2", true, 127.5, 127, 128},
                          {"0:4", true, 63.75, 63, 64},
                          {"0:2", false, 128.0, 128, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + (c.dither ? " dithered" : ""));
        ScratchFolder scratch;
        std::vector<std::string> options = {
            "--padding",   "all",   "--map",       "objectId=" + scratch.file("id.png"),
            "--map-range", c.range, "--map-depth", "8"};
        if (c.dither) options.push_back("--map-dither");
        const RendererRun run = bakeBox(scratch, options);
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        const MapFile map(scratch.file("id.png"));
        ASSERT_EQ(map.type, OIIO::TypeDesc::UINT8);
        double sum = 0.0;
        for (float v : map.values) {
            EXPECT_GE(v, c.lowest);
            EXPECT_LE(v, c.highest);
            sum += v;
        }
        EXPECT_EQ(sum / double(map.values.size()), c.mean);
    }
}

// A field that goes below 0 (the signed distance of an inward probe, front - back) is mapped from
// its smallest value to its largest by default, not cut off at 0.
TEST(Maps, OfASignedFieldSpanItsValuesByDefault) {
    ScratchFolder scratch;
    const RendererRun run =
        runRenderer(scratch, {"--width", "48", "--height", "30", "--samples", "1", "--exr",
                              scratch.file("out.exr"), "--png", scratch.file("out.png"), "--map",
                              "signedDistance=" + scratch.file("signed.png")});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out.exr"));
    const MapFile map(scratch.file("signed.png"));
    double smallest = 0.0, largest = 0.0;
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        smallest = std::min(smallest, double(image.value("signedDistance", i)));
        largest = std::max(largest, double(image.value("signedDistance", i)));
    }
    ASSERT_LT(smallest, -1.0);  // the sphere's diameter, seen from inside
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        const double v = image.value("signedDistance", i);
        EXPECT_EQ(map.at(i), std::round((v - smallest) / (largest - smallest) * 65535.0)) << i;
    }
}

// The nearest covered texel by a search of every covered texel: the upper, then the left one of
// equally near ones.
std::vector<uint32_t> nearestBySearch(const std::vector<uint8_t>& covered, int width, int height) {
    std::vector<uint32_t> nearest(covered.size(), kNoTexel);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            long best = -1;
            for (int cy = 0; cy < height; ++cy) {
                for (int cx = 0; cx < width; ++cx) {
                    if (!covered[std::size_t(cy) * width + cx]) continue;
                    const long d = long(cx - x) * (cx - x) + long(cy - y) * (cy - y);
                    if (best < 0 || d < best) {
                        best = d;
                        nearest[std::size_t(y) * width + x] = uint32_t(cy * width + cx);
                    }
                }
            }
        }
    }
    return nearest;
}

TEST(PaddingAll, TheDistanceTransformFindsTheNearestCoveredTexel) {
    std::mt19937 random(7);
    struct Case {
        int width, height;
        double density;
    };
    for (const Case& c : {Case{1, 1, 1.0}, Case{7, 5, 0.0}, Case{31, 17, 0.02}, Case{40, 40, 0.1},
                          Case{23, 61, 0.5}, Case{64, 9, 0.005}}) {
        std::vector<uint8_t> covered(std::size_t(c.width) * c.height);
        std::bernoulli_distribution on(c.density);
        for (uint8_t& t : covered) t = on(random) ? 1 : 0;
        EXPECT_EQ(nearestCoveredTexels(covered, c.width, c.height),
                  nearestBySearch(covered, c.width, c.height))
            << c.width << " x " << c.height << " at " << c.density;
    }
    // Many ties: two texels in opposite corners, and a regular grid.
    std::vector<uint8_t> corners(9 * 9, 0);
    corners[0] = corners[80] = 1;
    EXPECT_EQ(nearestCoveredTexels(corners, 9, 9), nearestBySearch(corners, 9, 9));
    std::vector<uint8_t> grid(30 * 30, 0);
    for (int y = 0; y < 30; y += 4)
        for (int x = 1; x < 30; x += 4) grid[std::size_t(y) * 30 + x] = 1;
    EXPECT_EQ(nearestCoveredTexels(grid, 30, 30), nearestBySearch(grid, 30, 30));
}

TEST(PaddingAll, FillsTheWholeMapWithTheNearestCoveredTexelsValues) {
    ScratchFolder scratch;
    const RendererRun run =
        runBake(scratch, scratch.write("box.obj", boxObjBetween({0, 0, 0}, kBox)), kResolution,
                {"--padding", "all", "--map", "backDistance=" + scratch.file("maps/thick.png")});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out/thick.exr"));
    const MapFile thick(scratch.file("maps/thick.png"));
    std::vector<uint8_t> covered(image.pixelCount());
    for (std::size_t i = 0; i < covered.size(); ++i)
        covered[i] = image.value("coverage", i) > 0.0f ? 1 : 0;
    const std::vector<uint32_t> nearest = nearestBySearch(covered, kResolution, kResolution);
    std::size_t padded = 0;
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        EXPECT_GT(thick.at(i), 0.0f) << i;
        if (covered[i]) continue;
        ++padded;
        for (const char* channel : {"backDistance", "position.X", "position.Y", "position.Z"})
            EXPECT_EQ(image.value(channel, i), image.value(channel, nearest[i])) << channel << i;
    }
    EXPECT_GT(padded, 2000u);
    EXPECT_EQ(image.attribute("vantrel/bake/padding"), "all");
}

}  // namespace
