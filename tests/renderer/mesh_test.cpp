// End to end on models from mesh files: the renderer places them as the files say, every hit it
// reports is the first surface along its line (checked by the tests' own ray cast over the
// model's triangles), and its camera frames the whole model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "exr_image.h"
#include "gltf_fixture.h"
#include "mesh_model.h"
#include "renderer_process.h"

namespace {

constexpr double kProbeStart = 0.001;  // the scenes' startOffset, -0.001: just inside the surface

std::unique_ptr<ExrImage> render(const ScratchFolder& scratch, const std::string& name,
                                 std::vector<std::string> arguments) {
    const std::vector<std::string> common = {"--exr", scratch.file(name + ".exr"), "--png",
                                             scratch.file(name + ".png")};
    arguments.insert(arguments.begin(), common.begin(), common.end());
    const RendererRun run = runRenderer(scratch, arguments);
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    return std::make_unique<ExrImage>(scratch.file(name + ".exr"));
}

std::size_t at(const ExrImage& image, int x, int y) {
    return std::size_t(y) * std::size_t(image.width) + std::size_t(x);
}

struct Model {
    const char* name;
    const char* path;  // under kTestModels
};

const Model kModels[] = {
    {"obj_with_materials", "OBJ/spider.obj"},
    {"ply", "PLY/Wuson.ply"},
    {"stl", "STL/Wuson.stl"},
    {"gltf2", "glTF2/BoxTextured-glTF/BoxTextured.gltf"},
    {"fbx", "FBX/box.fbx"},
    {"collada", "Collada/duck.dae"},
};

void PrintTo(const Model& model, std::ostream* out) {
    *out << model.path;
}

class RealModel : public ::testing::TestWithParam<Model> {
   protected:
    void SetUp() override {
        path = kTestModels + "/" + GetParam().path;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
        model = std::make_unique<WorldTriangles>(path);
        ASSERT_FALSE(model->triangles.empty());
        model->forEachCorner([&](const Vec3& p) {
            size = std::max({size, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        });
    }
    std::string path;
    std::unique_ptr<WorldTriangles> model;
    double size = 0.0;  // the largest coordinate: the scale of the tolerances
    ScratchFolder scratch;
};

TEST_P(RealModel, EveryHitIsTheFirstSurfaceAlongItsLine) {
    const auto image = render(
        scratch, "hits", {"--mesh", path, "--width", "96", "--height", "64", "--samples", "1"});
    const RecordedCamera camera(*image);
    const double tolerance = 2e-5 * std::max(size, 1.0);
    std::size_t cameraHits = 0, probeHits = 0, wrong = 0;
    for (std::size_t p = 0; p < image->pixelCount(); ++p) {
        if (image->value("coverage", p) == 0.0f) continue;
        ++cameraHits;
        // The camera ray: from the camera through the point it reports.
        const Vec3 point = image->vector("position", p);
        const Vec3 towards = point - camera.position;
        const std::optional<double> seen =
            model->firstHit(camera.position, normalized(towards), 0.0);
        if (!seen || std::abs(*seen - length(towards)) > tolerance) {
            if (++wrong <= 5)
                ADD_FAILURE() << "pixel " << p << ": the camera hit at " << length(towards)
                              << " is not the first surface (" << (seen ? *seen : -1.0) << ")";
            continue;
        }
        // The inward probe: from just inside the surface along the line to the reported hit.
        const float back = image->value("backDistance", p);
        if (back == 0.0f) continue;  // nothing behind the surface (an open model)
        ++probeHits;
        const Vec3 line = normalized(image->vector("hitPoint", p) - point);
        const std::optional<double> behind =
            model->firstHit(point + line * kProbeStart, line, 1e-9 * std::max(size, 1.0));
        if (!behind || std::abs(*behind + kProbeStart - back) > tolerance) {
            if (++wrong <= 5)
                ADD_FAILURE() << "pixel " << p << ": backDistance " << back
                              << " is not the distance to the first surface behind ("
                              << (behind ? *behind + kProbeStart : -1.0) << ")";
        }
    }
    EXPECT_EQ(wrong, 0u) << "of " << cameraHits << " camera hits";
    EXPECT_GT(cameraHits, image->pixelCount() / 20);
    EXPECT_GT(probeHits, cameraHits / 4);
}

TEST_P(RealModel, TheDefaultCameraFramesTheWholeModel) {
    const auto image =
        render(scratch, "framed", {"--mesh", path, "--width", "96", "--height", "64"});
    // Every corner of every triangle projects into the frame ...
    const RecordedCamera camera(*image);
    std::size_t outside = 0;
    model->forEachCorner([&](const Vec3& corner) {
        const auto film = camera.project(corner, image->width, image->height);
        if (!film || (*film)[0] < 0 || (*film)[0] > image->width || (*film)[1] < 0 ||
            (*film)[1] > image->height) {
            ++outside;
        }
    });
    EXPECT_EQ(outside, 0u);
    // ... so no sample on the border hits anything, while the model covers a good part.
    std::size_t covered = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const float coverage = image->value("coverage", at(*image, x, y));
            if (coverage > 0.0f) ++covered;
            if (x == 0 || y == 0 || x == image->width - 1 || y == image->height - 1) {
                EXPECT_EQ(coverage, 0.0f) << "border pixel " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(covered, image->pixelCount() / 20);
}

INSTANTIATE_TEST_SUITE_P(Formats, RealModel, ::testing::ValuesIn(kModels),
                         [](const auto& test) { return std::string(test.param.name); });

// The two cubes' object-to-world transforms as the file gives them.
const Affine kCubeToWorld[2] = {
    Affine::translation({5, 1, -2}) * Affine::scaling(2.0),
    Affine::translation({-3, 0.25, 0}) * Affine::rotation({0, 1, 0}, 90.0),
};
constexpr double kCubeEdge[2] = {2.0, 1.0};

class NodeTransforms : public ::testing::Test {
   protected:
    ScratchFolder scratch;
    std::string gltf = scratch.write("cubes.gltf", twoPlacedCubes());
};

TEST_F(NodeTransforms, PlaceEachMeshInWorldSpaceWithItsOwnObjectSpace) {
    const std::vector<std::string> common = {"--mesh",   gltf,  "--width",   "160",
                                             "--height", "100", "--samples", "1"};
    std::vector<std::string> objectArguments = common;
    objectArguments.insert(objectArguments.end(), {"--set", "outputSpace=1"});
    const auto world = render(scratch, "world", common);
    const auto object = render(scratch, "object", objectArguments);
    for (uint32_t cube = 0; cube < 2; ++cube) {
        SCOPED_TRACE("cube " + std::to_string(cube + 1));
        const std::vector<std::size_t> pixels = world->pixelsOf(cube);
        ASSERT_GT(pixels.size(), 50u);
        const Affine worldToCube = kCubeToWorld[cube].inverse();
        for (std::size_t p : pixels) {
            // The camera hit lies on the cube's surface where the file puts it.
            const Vec3 local = worldToCube.point(world->vector("position", p));
            const double outermost =
                std::max({std::abs(local.x), std::abs(local.y), std::abs(local.z)});
            EXPECT_NEAR(outermost, 0.5, 1e-5) << p;
            // Straight through a flat face: the thickness is the cube's edge, unless the probe
            // starts right at an edge of the face.
            // How far the point lies from the edges of its face: the two other coordinates'
            // distances to the cube's sides.
            const double c[3] = {std::abs(local.x), std::abs(local.y), std::abs(local.z)};
            const int face = int(std::max_element(c, c + 3) - c);
            const double nearEdge = std::min(0.5 - c[(face + 1) % 3], 0.5 - c[(face + 2) % 3]);
            if (nearEdge > 0.01) {
                EXPECT_NEAR(world->value("backDistance", p), kCubeEdge[cube], 1e-4) << p;
            }
            // Object space is the mesh's own: its hit points go to the world ones through the
            // nodes' transforms.
            const Vec3 inObject = object->vector("hitPoint", p);
            EXPECT_LE(std::max({std::abs(inObject.x), std::abs(inObject.y), std::abs(inObject.z)}),
                      0.5 + 1e-5)
                << p;
            const Vec3 expected = kCubeToWorld[cube].point(inObject);
            const Vec3 actual = world->vector("hitPoint", p);
            EXPECT_NEAR(actual.x, expected.x, 1e-4) << p;
            EXPECT_NEAR(actual.y, expected.y, 1e-4) << p;
            EXPECT_NEAR(actual.z, expected.z, 1e-4) << p;
        }
    }
    EXPECT_TRUE(world->pixelsOf(2).empty()) << "no ground unless asked for";
}

TEST_F(NodeTransforms, MaterialColourAndTextureCoordinatesComeFromTheFile) {
    // In object space the probe's hit lies on a face of the unit cube; along that face u runs
    // along the face's second direction and v along its first. Without the file's texture
    // coordinates the derivatives would follow the triangles' edges, a diagonal on half of them.
    const auto image = render(scratch, "uv",
                              {"--mesh", gltf, "--width", "160", "--height", "100", "--samples",
                               "1", "--set", "outputSpace=1"});
    std::size_t checked = 0;
    for (uint32_t cube = 0; cube < 2; ++cube) {
        for (std::size_t p : image->pixelsOf(cube)) {
            const Vec3 hit = image->vector("hitPoint", p);
            const double c[3] = {std::abs(hit.x), std::abs(hit.y), std::abs(hit.z)};
            const int face = int(std::max_element(c, c + 3) - c);
            if (std::max(c[(face + 1) % 3], c[(face + 2) % 3]) > 0.49) continue;  // near an edge
            ++checked;
            Vec3 outward{};
            outward.*(face == 0   ? &Vec3::x
                      : face == 1 ? &Vec3::y
                                  : &Vec3::z) = (face == 0   ? hit.x
                                                 : face == 1 ? hit.y
                                                             : hit.z) > 0
                                                    ? 1.0
                                                    : -1.0;
            const auto [a, b] = faceDirections(outward);
            EXPECT_NEAR(dot(image->vector("hitDerivU", p), b), 1.0, 1e-4) << p;
            EXPECT_NEAR(std::abs(dot(image->vector("hitDerivV", p), a)), 1.0, 1e-4) << p;
            EXPECT_NEAR(image->value("hitColor.R", p), 0.25f, 1e-6) << p;
            EXPECT_NEAR(image->value("hitColor.G", p), 0.5f, 1e-6) << p;
            EXPECT_NEAR(image->value("hitColor.B", p), 0.75f, 1e-6) << p;
        }
    }
    EXPECT_GT(checked, 300u);
}

TEST_F(NodeTransforms, GroundTouchesTheModelsLowestPoint) {
    const auto image =
        render(scratch, "ground",
               {"--mesh", gltf, "--ground", "--width", "160", "--height", "100", "--samples", "1"});
    const std::vector<std::size_t> ground = image->pixelsOf(2);  // after the two cubes
    ASSERT_GT(ground.size(), 1000u);
    for (std::size_t p : ground) EXPECT_NEAR(image->value("position.Y", p), -0.25, 1e-5) << p;
    EXPECT_GT(image->pixelsOf(0).size(), 200u);
}

TEST_F(NodeTransforms, CameraOptionsPlaceAndTurnTheCamera) {
    struct View {
        const char* name;
        std::vector<std::string> arguments;
        Vec3 centreHit;  // what the ray through the image's centre meets
    };
    const View views[] = {
        {"from the front", {}, {5, 1, -1}},
        {"turned a quarter", {"--turntable", "90"}, {6, 1, -2}},
        {"turned back", {"--turntable", "-90"}, {4, 1, -2}},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        std::vector<std::string> arguments = {
            "--mesh",    gltf, "--camera-position", "5,1,8", "--camera-target", "5,1,-2",
            "--fov",     "20", "--width",           "101",   "--height",        "61",
            "--samples", "1"};
        arguments.insert(arguments.end(), view.arguments.begin(), view.arguments.end());
        const auto image = render(scratch, "view", arguments);
        const Vec3 hit = image->vector("position", at(*image, 50, 30));
        EXPECT_NEAR(hit.x, view.centreHit.x, 1e-4);
        EXPECT_NEAR(hit.y, view.centreHit.y, 1e-4);
        EXPECT_NEAR(hit.z, view.centreHit.z, 1e-4);
        EXPECT_EQ(image->value("objectId", at(*image, 50, 30)), 1.0f);
        // The camera keeps its distance from the target, 10.
        EXPECT_NEAR(length(RecordedCamera(*image).position - Vec3{5, 1, -2}), 10.0, 1e-6);
    }
}

}  // namespace
