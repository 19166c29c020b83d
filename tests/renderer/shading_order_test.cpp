// Pixels shaded together, their samples in the order of their rays, write the very values that
// shading them one by one writes: every channel of the declaration, bit for bit, with misses,
// objects tied in count and the world point among them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "declaration.h"
#include "frames/frame_channels.h"
#include "hosting/shader_instance.h"
#include "scene/render_spaces.h"
#include "sources/sample_shading.h"

namespace {

// Fills every word of the result block from the render state it is handed (so that each sample's
// result differs and any mix-up of samples shows) and keeps the directions in the order it saw
// them.
class StateEcho : public SampleShader {
   public:
    explicit StateEcho(std::size_t resultSize) : words_(resultSize / 4) {}
    void shade(void* result, RenderState& state) const override {
        const Vector& p = state.point;
        const Vector& n = state.normal;
        auto* words = static_cast<char*>(result);
        for (std::size_t w = 0; w < words_; ++w) {
            const float v = p.x * float(w + 1) - p.y * n.z + n.x / float(w + 2) +
                            state.derivatives[w % 2].y + float(state.rayLength);
            std::memcpy(words + 4 * w, &v, sizeof v);
        }
        std::lock_guard lock(mutex_);
        seen.push_back(n);
    }
    mutable std::vector<Vector> seen;

   private:
    std::size_t words_;
    mutable std::mutex mutex_;
};

struct Pixels {
    int count;  // samples a pixel
    std::vector<SurfaceSample> samples;
    std::vector<uint8_t> onSurface;
};

// 90 pixels of 6 samples, a fifth of them on nothing and pixel 7 entirely so; three objects, so
// that pixels tie in the object most samples hit.
Pixels somePixels() {
    Pixels pixels{6, {}, {}};
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int p = 0; p < 90; ++p) {
        for (int s = 0; s < pixels.count; ++s) {
            SurfaceSample sample{};
            sample.surface.point = {3.0 * unit(random), unit(random), 0.5 * unit(random)};
            sample.normal = normalized(Vec3{unit(random), unit(random), unit(random)});
            sample.surface.normal = sample.normal;
            sample.surface.dPdu = {unit(random), unit(random), unit(random)};
            sample.surface.dPdv = {unit(random), unit(random), unit(random)};
            sample.surface.primitive = {uint32_t(random() % 3), uint32_t(random() % 100)};
            sample.surface.distance = s == 3 ? 0.25 * (1.0 + unit(random)) : 0.0;
            pixels.samples.push_back(sample);
            pixels.onSurface.push_back(p != 7 && random() % 5 != 0);
        }
    }
    return pixels;
}

// The signs of a direction's components: the coarsest part of the ray order.
int octant(const Vector& v) {
    return (v.x < 0 ? 1 : 0) | (v.y < 0 ? 2 : 0) | (v.z < 0 ? 4 : 0);
}

TEST(ShadingOrder, PixelsShadedTogetherWriteTheValuesOfPixelsShadedOneByOne) {
    const Declaration declaration = readDeclaration(VANTREL_DECLARATION_PATH);
    const ShaderInstance instance(declaration);
    const std::vector<FrameChannel> channels = frameChannels(declaration);
    Scene scene;
    const RenderSpaces spaces = RenderSpaces::around(
        scene, Affine::translation({1.0, -2.0, 0.5}) * Affine::rotation({0.0, 1.0, 0.0}, 30.0));
    const RenderContext context{&scene, nullptr, &spaces, &instance};
    const Pixels pixels = somePixels();
    const ProbeCone cone({150.0, ConeDistribution::kCosine}, pixels.count);
    const std::size_t n = channels.size(), pixelCount = pixels.samples.size() / pixels.count;
    const auto key = [](std::size_t p) { return ProbeCone::pixelKey(0, int(p % 9), int(p / 9)); };
    const auto sampleAt = [&](std::size_t p, int s, SurfaceSample& sample) {
        const std::size_t i = p * pixels.count + std::size_t(s);
        sample = pixels.samples[i];
        return pixels.onSurface[i] != 0;
    };

    StateEcho oneByOne(declaration.resultSize), together(declaration.resultSize);
    const ShadingSetup setupA{context,  oneByOne,     declaration.resultSize,
                              channels, pixels.count, &cone};
    const ShadingSetup setupB{context,  together,     declaration.resultSize,
                              channels, pixels.count, &cone};
    PixelShading shadingA(setupA), shadingB(setupB);
    ASSERT_TRUE(shadingB.spreads());

    std::vector<float> expected(pixelCount * n, -1.0f), actual(pixelCount * n, -1.0f);
    std::size_t shadedA = 0;
    for (std::size_t p = 0; p < pixelCount; ++p) {
        shadedA += shadingA.shadePixel(
            pixels.count, [&](int s, SurfaceSample& sample) { return sampleAt(p, s, sample); },
            expected.data() + p * n, key(p));
    }
    const std::size_t shadedB =
        shadingB.shadePixels(pixelCount, pixels.count, sampleAt, key,
                             [&](std::size_t p) { return actual.data() + p * n; });

    EXPECT_EQ(shadedB, shadedA);
    ASSERT_EQ(together.seen.size(), oneByOne.seen.size());
    EXPECT_EQ(std::memcmp(actual.data(), expected.data(), actual.size() * sizeof(float)), 0);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(float)), 0)
            << "pixel " << i / n << ", channel " << channels[i % n].name;
    }

    // Together, rays of one octant follow each other; one by one they jump between octants.
    const auto octantChanges = [](const std::vector<Vector>& directions) {
        int changes = 0;
        for (std::size_t i = 1; i < directions.size(); ++i)
            changes += octant(directions[i]) != octant(directions[i - 1]);
        return changes;
    };
    EXPECT_LE(octantChanges(together.seen), 7);
    EXPECT_GT(octantChanges(oneByOne.seen), 100);
}

}  // namespace
