// End to end: the renderer loads the built plug-in, renders the built-in scene, and the EXR holds
// the answers the scene's geometry and transforms dictate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/constants.h"
#include "exr_image.h"
#include "renderer_process.h"
#include "scene/default_scene.h"

namespace {

using namespace default_scene;

constexpr double kDistanceTolerance = 1e-4;
constexpr double kDirectionTolerance = 1e-4;

// Renders at a small size with the given extra arguments, one sample through each pixel's centre
// unless they say otherwise; fails the test if the renderer does.
std::unique_ptr<ExrImage> render(const ScratchFolder& scratch, const std::string& name,
                                 std::vector<std::string> arguments) {
    const std::vector<std::string> common = {"--width",   "200",
                                             "--height",  "125",
                                             "--samples", "1",
                                             "--exr",     scratch.file(name + ".exr"),
                                             "--png",     scratch.file(name + ".png")};
    arguments.insert(arguments.begin(), common.begin(), common.end());
    const RendererRun run = runRenderer(scratch, arguments);
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    return std::make_unique<ExrImage>(scratch.file(name + ".exr"));
}

void expectNear(const Vec3& actual, const Vec3& expected, double tolerance, std::size_t pixel) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "pixel " << pixel;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "pixel " << pixel;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "pixel " << pixel;
}

// The scene's default settings: inward probe, world-space output.
class BuiltInScene : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        scratch = new ScratchFolder();
        world = render(*scratch, "world", {}).release();
    }
    static void TearDownTestSuite() {
        delete world;
        delete scratch;
    }
    static inline ScratchFolder* scratch = nullptr;
    static inline ExrImage* world = nullptr;
};

TEST_F(BuiltInScene, SphereThicknessAlongTheInwardNormalIsItsDiameter) {
    const std::vector<std::size_t> pixels = world->pixelsOf(kSphere);
    ASSERT_GT(pixels.size(), 500u);
    for (std::size_t p : pixels) {
        EXPECT_NEAR(world->value("backDistance", p), 2.0 * kSphereRadius, kDistanceTolerance) << p;
        EXPECT_EQ(world->value("frontDistance", p), 0.0f) << p;
        EXPECT_NEAR(world->value("signedDistance", p), -2.0 * kSphereRadius, kDistanceTolerance)
            << p;
    }
}

TEST_F(BuiltInScene, SlabFacesGiveTheSlabsExtentAcrossThem) {
    const Affine worldToSlab = slabToWorld().inverse();
    struct Face {
        const char* name;
        double Vec3::*axis;
        double size;
    };
    const Face faces[] = {{"top", &Vec3::y, kSlabSize.y}, {"front", &Vec3::z, kSlabSize.z}};
    for (const Face& face : faces) {
        std::size_t seen = 0;
        for (std::size_t p : world->pixelsOf(kSlab)) {
            const Vec3 local = worldToSlab.point(world->vector("position", p));
            if (std::abs(local.*face.axis - 0.5) > 1e-4) continue;  // a face of the unit cube
            ++seen;
            EXPECT_NEAR(world->value("backDistance", p), face.size, kDistanceTolerance)
                << face.name << " face, pixel " << p;
        }
        EXPECT_GT(seen, 100u) << face.name;
    }
}

TEST_F(BuiltInScene, WorldSpaceHitsFollowTheSpheresTransform) {
    const Affine worldToSphere = sphereToWorld().inverse();
    const Affine sphereToWorldAffine = sphereToWorld();
    for (std::size_t p : world->pixelsOf(kSphere)) {
        const Vec3 hitPoint = world->vector("hitPoint", p);
        const Vec3 outward = (hitPoint - kSphereCentre) * (1.0 / kSphereRadius);
        EXPECT_NEAR(length(hitPoint - kSphereCentre), kSphereRadius, kDistanceTolerance) << p;
        expectNear(world->vector("hitVector", p), hitPoint - world->vector("position", p),
                   kDistanceTolerance, p);
        expectNear(world->vector("hitNormal", p), outward, kDirectionTolerance, p);

        // u runs around the sphere's own y axis and v from its +y pole to its -y pole.
        const Vec3 q = normalized(worldToSphere.point(hitPoint));
        const double theta = std::acos(q.y), phi = std::atan2(q.z, q.x);
        if (std::sin(theta) < 0.05) continue;  // near a pole the direction along u is unstable
        const Vec3 alongU =
            normalized(sphereToWorldAffine.vector({-std::sin(phi), 0, std::cos(phi)}));
        const Vec3 alongV = normalized(sphereToWorldAffine.vector(
            {std::cos(theta) * std::cos(phi), -std::sin(theta), std::cos(theta) * std::sin(phi)}));
        expectNear(world->vector("hitDerivU", p), alongU, 1e-3, p);
        expectNear(world->vector("hitDerivV", p), alongV, 1e-3, p);
    }
}

TEST_F(BuiltInScene, ObjectCameraAndLightSpacesAgreeWithWorldSpace) {
    struct Space {
        const char* outputSpace;
        uint32_t object;  // whose pixels are checked
        Affine worldToSpace;
    };
    // Object space is that of the object the probe started on; the slab's and the torus's are
    // scaled unevenly, so their normals must go through the inverse transpose.
    const Space spaces[] = {
        {"1", kSphere, sphereToWorld().inverse()},
        {"1", kSlab, slabToWorld().inverse()},
        {"1", kTorus, torusToWorld().inverse()},
        {"3", kSphere, Affine::lookAt(kCameraEye, kCameraTarget, {0, 1, 0}).inverse()},
        {"5", kSlab, Affine::lookAt(kLightPosition, {0, 0, 0}, {0, 1, 0}).inverse()},
    };
    for (const Space& space : spaces) {
        SCOPED_TRACE(std::string("outputSpace ") + space.outputSpace + ", object " +
                     std::to_string(space.object));
        const auto image = render(*scratch, std::string("space") + space.outputSpace,
                                  {"--set", std::string("outputSpace=") + space.outputSpace});
        const Affine& m = space.worldToSpace;
        const Affine spaceToWorld = m.inverse();
        const std::vector<std::size_t> pixels = world->pixelsOf(space.object);
        ASSERT_GT(pixels.size(), 100u);
        for (std::size_t p : pixels) {
            expectNear(image->vector("hitPoint", p), m.point(world->vector("hitPoint", p)), 1e-3,
                       p);
            expectNear(image->vector("hitVector", p), m.vector(world->vector("hitVector", p)), 1e-3,
                       p);
            expectNear(image->vector("hitNormal", p),
                       normalized(spaceToWorld.transposedVector(world->vector("hitNormal", p))),
                       1e-3, p);
            expectNear(image->vector("hitDerivU", p),
                       normalized(m.vector(world->vector("hitDerivU", p))), 1e-3, p);
        }
    }
}

TEST_F(BuiltInScene, ARayLeavingTheSphereWithoutOffsetPassesThroughIt) {
    // With startOffset 0 the sphere, a single primitive, stays the current primitive and cannot be
    // hit: the inward ray goes on through its centre to the ground.
    const auto image = render(*scratch, "noOffset", {"--set", "startOffset=0"});
    std::size_t steep = 0;
    for (std::size_t p : image->pixelsOf(kSphere)) {
        const Vec3 start = image->vector("position", p);
        const Vec3 inward = normalized(kSphereCentre - start);
        if (inward.y > -0.5) continue;  // shallow rays may meet other shapes on the way
        ++steep;
        EXPECT_NEAR(image->value("backDistance", p), start.y / -inward.y, 1e-3) << p;
        EXPECT_NEAR(image->value("hitPoint.Y", p), 0.0, 1e-4) << p;
    }
    EXPECT_GT(steep, 100u);
}

TEST_F(BuiltInScene, GroundProbedUpwardsMeetsTheSphereAboveIt) {
    const auto image = render(*scratch, "up", {"--set", "traceFront=1", "--set", "traceBack=0"});
    std::size_t below = 0;
    for (std::size_t p : image->pixelsOf(kGround)) {
        const Vec3 ground = image->vector("position", p);
        const double dx = ground.x - kSphereCentre.x, dz = ground.z - kSphereCentre.z;
        const double across = dx * dx + dz * dz;
        if (across > 0.9 * kSphereRadius * kSphereRadius) continue;
        ++below;
        const double sphereBottom =
            kSphereCentre.y - std::sqrt(kSphereRadius * kSphereRadius - across);
        EXPECT_NEAR(image->value("frontDistance", p), sphereBottom - ground.y, kDistanceTolerance)
            << p;
        EXPECT_EQ(image->value("backDistance", p), 0.0f) << p;
    }
    EXPECT_GT(below, 50u);
}

TEST_F(BuiltInScene, ConnectedRangeIsEvaluatedAtEverySample) {
    // backRange from 0.5 at world x = -3 to 2.5 at x = 3, read where each camera ray hit.
    const auto image =
        render(*scratch, "connected",
               {"--set", "normalizeDistances=1", "--connect", "backRange=gradient:x:-3:3:0.5:2.5"});
    float smallest = INFINITY, largest = 0.0f;
    for (std::size_t p : image->pixelsOf(kSphere)) {
        const double range = 0.5 + 2.0 * (image->value("position.X", p) + 3.0) / 6.0;
        const float back = image->value("backDistance", p);
        EXPECT_NEAR(back, 2.0 * kSphereRadius / range, 1e-4) << p;
        EXPECT_NEAR(image->value("signedDistance", p), -2.0 * kSphereRadius / range + 0.5, 1e-4)
            << p;
        smallest = std::min(smallest, back);
        largest = std::max(largest, back);
    }
    EXPECT_GT(largest - smallest, 1.0f) << "the connected range should vary across the sphere";
}

// Whether the camera ray through film point (x, y) of the 200 x 125 image meets the sphere: the
// scene's camera and the sphere's own equation, independent of the renderer.
bool cameraRayMeetsTheSphere(double x, double y) {
    const Affine camera = Affine::lookAt(kCameraEye, kCameraTarget, {0, 1, 0});
    const double halfHeight = std::tan(kCameraFovDegrees * kPi / 360.0);
    const double halfWidth = halfHeight * 200.0 / 125.0;
    const Vec3 d = normalized(camera.vector(
        {(2.0 * x / 200.0 - 1.0) * halfWidth, (1.0 - 2.0 * y / 125.0) * halfHeight, -1.0}));
    const Vec3 oc = kCameraEye - kSphereCentre;
    const double b = dot(oc, d), c = dot(oc, oc) - kSphereRadius * kSphereRadius;
    return b * b - c > 0.0 && -b > 0.0;
}

// Every channel is the mean over the pixel's samples that hit something: where all of a pixel's
// samples land on the sphere (its four corners do, and the sphere's outline is convex), the
// thickness is the diameter whatever the number of samples; coverage is the fraction that hit.
TEST_F(BuiltInScene, SampleMeansKeepTheSpheresThicknessAndCoverageCountsTheHits) {
    for (const char* samples : {"1", "4", "5", "16"}) {
        SCOPED_TRACE(std::string(samples) + " samples");
        const auto image =
            render(*scratch, std::string("samples") + samples, {"--samples", samples});
        std::size_t inside = 0, partial = 0;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const std::size_t p = std::size_t(y) * std::size_t(image->width) + std::size_t(x);
                const float coverage = image->value("coverage", p);
                ASSERT_GE(coverage, 0.0f) << p;
                ASSERT_LE(coverage, 1.0f) << p;
                if (coverage > 0.0f && coverage < 1.0f) ++partial;
                if (coverage == 0.0f) {
                    EXPECT_EQ(image->value("objectId", p), 0.0f) << p;
                    EXPECT_EQ(image->value("backDistance", p), 0.0f) << p;
                }
                if (!(cameraRayMeetsTheSphere(x, y) && cameraRayMeetsTheSphere(x + 1, y) &&
                      cameraRayMeetsTheSphere(x, y + 1) && cameraRayMeetsTheSphere(x + 1, y + 1))) {
                    continue;
                }
                ++inside;
                EXPECT_EQ(coverage, 1.0f) << p;
                EXPECT_EQ(image->value("objectId", p), float(kSphere + 1)) << p;
                EXPECT_NEAR(image->value("backDistance", p), 2.0 * kSphereRadius,
                            kDistanceTolerance)
                    << p;
            }
        }
        EXPECT_GT(inside, 500u);
        // The sky meets the ground's far edge: pixels there are hit in part, unless one sample
        // is all there is.
        if (std::string(samples) == "1") {
            EXPECT_EQ(partial, 0u);
        } else {
            EXPECT_GT(partial, 20u);
        }
    }
}

}  // namespace
