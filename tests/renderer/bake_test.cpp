// The bake end to end: a box whose six faces are separate UV islands gives exact answers for the
// thickness, the coverage, the texel positions and the padding; UDIM tiles go to files of their
// own; overlapping texture coordinates are counted; a real model bakes; bad input is refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "box_model.h"
#include "exr_image.h"
#include "mesh_model.h"
#include "renderer_process.h"

namespace {

// The three sizes differ, so the thickness baked into a texel tells which axis, and so which face,
// it came from: 2 for x, 1 for y, 0.5 for z.
constexpr double kExtent[3] = {2.0, 1.0, 0.5};  // the box's size along x, y and z
// Every bake here is square, so this is both the width and the height, and it turns texel indices
// into texture coordinates.
constexpr int kResolution = 96;
// It is passed to every bake through bake() and checked as a Euclidean radius in texels by the
// padding test, so the two must agree.
constexpr int kPadding = 8;

// The box from the origin to kExtent; `shiftU` moves face 0's island along u; `copyFirst` maps
// face 4 onto face 0's island as well.
std::string boxObj(double shiftU = 0.0, bool copyFirst = false) {
    return boxObjBetween({0.0, 0.0, 0.0}, {kExtent[0], kExtent[1], kExtent[2]}, shiftU, copyFirst);
}

// `more` is taken by value, so putting the padding first leaves the caller's list untouched; every
// bake in this file uses the same padding.
RendererRun bake(const ScratchFolder& scratch, const std::string& mesh,
                 std::vector<std::string> more = {}) {
    more.insert(more.begin(), {"--padding", std::to_string(kPadding)});
    return runBake(scratch, mesh, kResolution, more);
}

// Texel (x, y)'s centre in texture space: the top row is v = 1.
std::array<double, 2> texelCentre(int x, int y, double u0 = 0.0) {
    // Rows count down from the top while v counts up, hence the flip. For example, texel (0, 0)
    // has u = 0.5/96 ≈ 0.0052 and v ≈ 0.9948.
    return {u0 + (x + 0.5) / kResolution, 1.0 - (y + 0.5) / kResolution};
}

// The bounds are strict, so a texel whose centre falls exactly on an island's edge counts as
// outside it.
bool inside(const Island& i, const std::array<double, 2>& uv) {
    return uv[0] > i.u0 && uv[0] < i.u1 && uv[1] > i.v0 && uv[1] < i.v1;
}

// The box is baked once for the whole suite. The four tests share the scratch folder and the
// decoded image, and both are freed after the last test.
class BakedBox : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        scratch = new ScratchFolder;
        const RendererRun run = bake(*scratch, scratch->write("box.obj", boxObj()));
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        image = new ExrImage(scratch->file("out/thick.exr"));
    }
    static void TearDownTestSuite() {
        delete image;
        delete scratch;
    }
    static ScratchFolder* scratch;
    static ExrImage* image;
    // Pixels are stored row by row from the top. For example, (5, 2) is 2 * 96 + 5 = 197.
    std::size_t at(int x, int y) const { return std::size_t(y) * kResolution + x; }
};
ScratchFolder* BakedBox::scratch = nullptr;
ExrImage* BakedBox::image = nullptr;

TEST_F(BakedBox, EveryCoveredTexelHoldsTheBoxsExtentAlongItsFacesNormal) {
    ASSERT_EQ(image->width, kResolution);
    ASSERT_EQ(image->height, kResolution);
    std::size_t checked = 0;
    for (int y = 0; y < kResolution; ++y) {
        for (int x = 0; x < kResolution; ++x) {
            // The negated test also skips a NaN coverage, not only zero.
            if (!(image->value("coverage", at(x, y)) > 0.0f)) continue;
            for (const Face& f : kFaces) {
                // A texel is checked against each island whose rectangle holds its centre; a texel
                // that covers only the strip outside every island is not checked.
                if (!inside(islandOf(f), texelCentre(x, y))) continue;
                EXPECT_NEAR(image->value("backDistance", at(x, y)), kExtent[f.axis], 1e-5)
                    << x << ", " << y;
                ++checked;
            }
        }
    }
    // This guards against a vacuous pass. It needs more than 4200 checks, about 700 texels per
    // island on average.
    EXPECT_GT(checked, 6u * 700u);
}

TEST_F(BakedBox, EachIslandsCoverageSumsToItsAreaInTexels) {
    for (const Face& f : kFaces) {
        const Island island = islandOf(f);
        double sum = 0.0;
        for (int y = 0; y < kResolution; ++y) {
            for (int x = 0; x < kResolution; ++x) {
                const auto uv = texelCentre(x, y);
                // The texels whose centre lies in the island's cell.
                if (uv[0] > f.column / 3.0 && uv[0] < (f.column + 1) / 3.0 && uv[1] > f.row / 2.0 &&
                    uv[1] < (f.row + 1) / 2.0) {
                    sum += image->value("coverage", at(x, y));
                }
            }
        }
        // This is the island's area in texels. For example, an island 0.2 by 0.3 in UV has 0.06 *
        // 9216 ≈ 553 texels, and the sum must be within 1% of that.
        const double area =
            (island.u1 - island.u0) * (island.v1 - island.v0) * kResolution * kResolution;
        EXPECT_NEAR(sum, area, 0.01 * area) << "face on axis " << f.axis << " side " << f.side;
    }
}

TEST_F(BakedBox, FullyCoveredTexelsLieWhereTheUvMapPutsTheirCentres) {
    std::size_t checked = 0;
    for (int y = 0; y < kResolution; ++y) {
        for (int x = 0; x < kResolution; ++x) {
            // Only fully covered texels are checked, because a partly covered border texel's
            // centre may lie off the triangle.
            if (image->value("coverage", at(x, y)) != 1.0f) continue;
            const auto uv = texelCentre(x, y);
            for (const Face& f : kFaces) {
                const Island island = islandOf(f);
                if (!inside(island, uv)) continue;
                // a and b are the other two axes in cyclic order: for x they are y then z. The
                // island is assumed to map u linearly onto axis a and v onto axis b across the
                // face's full extent.
                const int a = (f.axis + 1) % 3, b = (f.axis + 2) % 3;
                const double s = (uv[0] - island.u0) / (island.u1 - island.u0);
                const double t = (uv[1] - island.v0) / (island.v1 - island.v0);
                double p[3];
                // Side +1 is the face at the far corner of the box and side -1 the face at the
                // origin. For example, face x+ with s = 0.5 and t = 0.25 gives (2, 0.5, 0.125).
                p[f.axis] = f.side > 0 ? kExtent[f.axis] : 0.0;
                p[a] = s * kExtent[a];
                p[b] = t * kExtent[b];
                const Vec3 baked = image->vector("position", at(x, y));
                EXPECT_NEAR(baked.x, p[0], 1e-5) << x << ", " << y;
                EXPECT_NEAR(baked.y, p[1], 1e-5) << x << ", " << y;
                EXPECT_NEAR(baked.z, p[2], 1e-5) << x << ", " << y;
                ++checked;
            }
        }
    }
    // This also guards against a vacuous pass, needing more than 3600 fully covered texels.
    EXPECT_GT(checked, 6u * 600u);
}

// Checked against a search of its own: an uncovered texel within the padding of a covered one
// holds the values of the nearest covered texel (any of them where several are equally near) and
// coverage 0; one beyond it holds 0. Neighbouring islands differ in thickness, so a value from
// the wrong island shows.
TEST_F(BakedBox, PaddingTakesTheNearestCoveredTexelsValuesAndNothingBeyond) {
    // The covered texels are collected first, so that each uncovered texel can search them by
    // brute force.
    std::vector<std::array<int, 2>> covered;
    for (int y = 0; y < kResolution; ++y) {
        for (int x = 0; x < kResolution; ++x) {
            if (image->value("coverage", at(x, y)) > 0.0f) covered.push_back({x, y});
        }
    }
    std::size_t padded = 0;
    for (int y = 0; y < kResolution; ++y) {
        for (int x = 0; x < kResolution; ++x) {
            if (image->value("coverage", at(x, y)) > 0.0f) continue;
            // 2 * 96² = 18432 exceeds any squared distance in the image (95² + 95² = 18050), so
            // this acts as infinity. With nothing covered, every texel must hold 0.
            int nearest = kResolution * kResolution * 2;
            for (const auto& [cx, cy] : covered) {
                nearest = std::min(nearest, (cx - x) * (cx - x) + (cy - y) * (cy - y));
            }
            const float value = image->value("backDistance", at(x, y));
            // Squared distances are compared. A texel 8 straight steps away (64) is padded, while
            // one 6 steps diagonally away (72) is not.
            if (nearest > kPadding * kPadding) {
                EXPECT_EQ(value, 0.0f) << x << ", " << y;
                continue;
            }
            // A tie is accepted if any covered texel at the nearest distance carries the same
            // thickness and the same position x.
            bool matches = false;
            for (const auto& [cx, cy] : covered) {
                if ((cx - x) * (cx - x) + (cy - y) * (cy - y) == nearest &&
                    image->value("backDistance", at(cx, cy)) == value &&
                    image->vector("position", at(cx, cy)).x ==
                        image->vector("position", at(x, y)).x) {
                    matches = true;
                }
            }
            EXPECT_TRUE(matches) << x << ", " << y << " holds " << value;
            ++padded;
        }
    }
    // This makes sure the padding really ran, with more than 1000 texels padded.
    EXPECT_GT(padded, 1000u);
}

TEST(Bake, UdimTilesGoToFilesOfTheirOwnAndATileListBakesASubset) {
    ScratchFolder scratch;
    // Shifting face 0's island by 1 in u puts it in u from 1 to 2. In the usual UDIM numbering
    // (1001 plus whole u, plus 10 times whole v) that is tile 1002, and the other five faces stay
    // in 1001.
    const std::string mesh = scratch.write("box.obj", boxObj(1.0));  // face 0 in tile 1002
    RendererRun run = bake(scratch, mesh, {"--udim"});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage first(scratch.file("out/thick.1001.exr"));
    const ExrImage second(scratch.file("out/thick.1002.exr"));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("out/thick.1001.png")));
    EXPECT_TRUE(std::filesystem::exists(scratch.file("out/thick.1002.png")));
    // With --udim, only the tile-numbered files are written and the plain name is not.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out/thick.exr")));
    // Each tile's EXR header records which tile it holds.
    EXPECT_EQ(second.attribute("vantrel/bake/udimTile"), "1002");
    // Tile 1002 holds face 0's island alone, at the same texels as it would have in 1001.
    for (int y = 0; y < kResolution; ++y) {
        for (int x = 0; x < kResolution; ++x) {
            const std::size_t i = std::size_t(y) * kResolution + x;
            const bool inFace0 = inside(islandOf(kFaces[0]), texelCentre(x, y));
            // Any texel fully covered in 1002 must lie inside face 0's island. It has to hold the
            // box's x extent, because face 0 is the face on the x axis.
            if (second.value("coverage", i) == 1.0f) {
                EXPECT_TRUE(inFace0) << x << ", " << y;
                EXPECT_NEAR(second.value("backDistance", i), kExtent[0], 1e-5);
            }
            if (inFace0) {
                // Face 0 has left tile 1001, so nothing there may cover its island's texels.
                EXPECT_EQ(first.value("coverage", i), 0.0f) << x << ", " << y;
            }
        }
    }

    ScratchFolder only;
    // Only 1002 of the listed range holds triangles, so 1003 must be absent. 1001 is skipped
    // because it lies outside the list.
    run = bake(only, mesh, {"--udim", "--tiles", "1002-1004"});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(only.file("out/thick.1002.exr")));
    EXPECT_FALSE(std::filesystem::exists(only.file("out/thick.1001.exr")));
    EXPECT_FALSE(std::filesystem::exists(only.file("out/thick.1003.exr")));
    // The same tile from another process is the same image, bit for bit.
    const ExrImage again(only.file("out/thick.1002.exr"));
    // Both runs must agree exactly in every channel and pixel.
    for (const std::string& channel : second.channelNames()) {
        for (std::size_t i = 0; i < second.pixelCount(); ++i) {
            ASSERT_EQ(second.value(channel, i), again.value(channel, i)) << channel << " " << i;
        }
    }

    ScratchFolder plain;
    // Without --udim, face 0's two triangles lie outside the unit square. They are reported in a
    // warning with their count, and the bake still writes its single image.
    run = bake(plain, mesh);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    EXPECT_NE(run.errors.find("warning: 2 triangles"), std::string::npos) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(plain.file("out/thick.exr")));
}

TEST(Bake, OverlappingTextureCoordinatesGoToTheFirstTriangleAndAreCounted) {
    ScratchFolder scratch;
    // With face 4 mapped onto face 0's island, both faces claim the same texels.
    const RendererRun run = bake(scratch, scratch.write("box.obj", boxObj(0.0, true)));
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out/thick.exr"));
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        if (image.value("coverage", i) > 0.0f) {
            const float d = image.value("backDistance", i);
            // The texel must hold a value from a single face or none. A blend of two faces'
            // thicknesses would match no extent.
            EXPECT_TRUE(d == 0.0f || std::abs(d - kExtent[0]) < 1e-5 ||
                        std::abs(d - kExtent[1]) < 1e-5 || std::abs(d - kExtent[2]) < 1e-5);
        }
    }
    // Face 0's island is where both faces lie; the warning counts its texels: at least those
    // wholly inside it, at most those it touches.
    const std::size_t at = run.errors.find("warning: ");
    ASSERT_NE(at, std::string::npos) << run.errors;
    // The count follows "warning: ", which is 9 characters long; stoul stops at the first
    // character that is not a digit.
    const std::size_t counted = std::stoul(run.errors.substr(at + 9));
    const Island island = islandOf(kFaces[0]);
    // This counts the texels along one axis that lie wholly inside an interval, or that it touches
    // at all. For example, 0.1 to 0.3 at 96 gives 28 - 10 = 18 whole and 29 - 9 = 20 touched.
    const auto texels = [](double low, double high, bool whole) {
        return whole ? std::floor(high * kResolution) - std::ceil(low * kResolution)
                     : std::ceil(high * kResolution) - std::floor(low * kResolution);
    };
    EXPECT_GE(double(counted),
              texels(island.u0, island.u1, true) * texels(island.v0, island.v1, true));
    EXPECT_LE(double(counted),
              texels(island.u0, island.u1, false) * texels(island.v0, island.v1, false));
    EXPECT_NE(run.errors.find("overlap"), std::string::npos);
}

TEST(Bake, ARealUvMappedModelBakesEndToEnd) {
    const std::string duck = kTestModels + "/Collada/duck.dae";
    // The model is an optional test asset, so its absence skips the test instead of failing it.
    if (!std::filesystem::exists(duck)) GTEST_SKIP() << duck << " is not installed";
    ScratchFolder scratch;
    const RendererRun run = bake(
        scratch, duck, {"--channels", "backDistance,coverage", "--half", "--compression", "zip"});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const ExrImage image(scratch.file("out/thick.exr"));
    EXPECT_EQ(image.channelNames(), (std::vector<std::string>{"backDistance", "coverage"}));
    EXPECT_EQ(image.storedType("coverage"), Imf::HALF);
    // Only coverage is stored at half precision here; the distance channel stays at full float.
    EXPECT_EQ(image.storedType("backDistance"), Imf::FLOAT);
    EXPECT_EQ(image.compression(), Imf::ZIP_COMPRESSION);
    const WorldTriangles model(duck);
    double size = 0.0;
    // `size` ends as the largest absolute coordinate of any corner. The whole model then fits in a
    // cube of half-side `size`, whose longest chord is 2√3 · size, which is less than 4 · size.
    model.forEachCorner([&](const Vec3& p) {
        size = std::max({size, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    });
    std::size_t covered = 0;
    for (std::size_t i = 0; i < image.pixelCount(); ++i) {
        if (image.value("coverage", i) != 1.0f) continue;
        ++covered;
        const float thickness = image.value("backDistance", i);
        EXPECT_GT(thickness, 0.0f);
        EXPECT_LT(thickness, 4.0 * size);
    }
    // More than a quarter of the image, 2304 texels, must be fully covered.
    EXPECT_GT(covered, std::size_t(kResolution * kResolution / 4));
}

struct BadBake {
    const char* name;
    std::vector<std::string> arguments;  // after "bake"; MESH stands for the box, FLAT for a mesh
                                         // whose texture coordinates have no area
    int exitCode;
    // This text must appear somewhere in the run's error output; only a substring is matched.
    const char* message;
};

// Each case must fail with exit code 1. The cage message's count of 12 is the box's triangle
// count.
const BadBake kBadBakes[] = {
    {"missing_file", {"--mesh", "nowhere.obj"}, 1, "nowhere.obj"},
    {"no_texture_coordinates", {"--mesh", "STL"}, 1, "has no texture coordinates"},
    {"texture_coordinates_without_area", {"--mesh", "FLAT"}, 1, "have no area"},
    {"unknown_channel", {"--mesh", "MESH", "--channels", "thickness"}, 1, "thickness"},
    {"tiles_with_no_triangles",
     {"--mesh", "MESH", "--udim", "--tiles", "1005,1011"},
     1,
     "selects no tile that holds triangles"},
    {"missing_high", {"--mesh", "MESH", "--high", "nowhere.ply"}, 1, "nowhere.ply"},
    {"high_without_triangles", {"--mesh", "MESH", "--high", "POINTS"}, 1, "point_cloud.obj"},
    {"cage_of_another_count",
     {"--mesh", "MESH", "--high", "MESH", "--cage", "FLAT"},
     1,
     "flat.obj': it has 1 triangles where the mesh it is a cage of has 12"},
    {"unknown_map_field",
     {"--mesh", "MESH", "--map", "thickness=OUT/t.png"},
     1,
     "no field or channel 'thickness'"},
    {"map_format_without_a_writer",
     {"--mesh", "MESH", "--map", "backDistance=OUT/t.xyz"},
     1,
     "no image writer"},
    {"sixteen_bit_tga",
     {"--mesh", "MESH", "--map", "backDistance=OUT/t.tga", "--map-depth", "16"},
     1,
     "cannot hold 16 bits"},
    {"cage_in_another_order",
     {"--mesh", "MESH", "--high", "MESH", "--cage", "REORDERED"},
     1,
     "reordered.obj': its triangle 0 does not face the way"},
};

// This makes gtest print the case's name rather than the struct's raw bytes.
void PrintTo(const BadBake& bad, std::ostream* out) {
    *out << bad.name;
}

class BadBakeInput : public ::testing::TestWithParam<BadBake> {};

TEST_P(BadBakeInput, IsRefusedWithAMessageAndNothingWritten) {
    ScratchFolder scratch;
    // Both outputs go inside "out", so the folder's absence at the end shows that nothing was
    // written.
    std::vector<std::string> arguments = {"bake", "--exr", scratch.file("out/thick.exr"), "--png",
                                          scratch.file("out/thick.png")};
    // Each argument is copied, so the placeholders are replaced without altering the table.
    for (std::string a : GetParam().arguments) {
        if (a == "MESH") a = scratch.write("box.obj", boxObj());
        if (a == "FLAT")
            a = scratch.write("flat.obj",
                              "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\n"
                              "f 1/1 2/1 3/1\n");
        if (a == "STL") a = kTestModels + "/STL/Wuson.stl";
        if (a == "POINTS") a = kTestModels + "/OBJ/point_cloud.obj";
        // Only the first "OUT/" is replaced, with the scratch output folder.
        if (const std::size_t at = a.find("OUT/"); at != std::string::npos)
            a.replace(at, 4, scratch.file("out") + "/");
        if (a == "REORDERED") {
            // The box's faces listed last to first: the same triangles in another order.
            std::istringstream box(boxObj());
            std::string line, vertices, faces;
            while (std::getline(box, line)) {
                // rfind at position 0 tests the prefix. Inserting each face at the front reverses
                // their order, while the vertices keep theirs, so the face indices still point at
                // the same corners.
                if (line.rfind("f ", 0) == 0) {
                    faces.insert(0, line + "\n");
                } else {
                    vertices += line + "\n";
                }
            }
            a = scratch.write("reordered.obj", vertices + faces);
        }
        arguments.push_back(a);
    }
    const RendererRun run = runRenderer(scratch, arguments);
    ASSERT_TRUE(run.exited) << "died on a signal";
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
    // Even the folder itself must not be created.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out"))) << "something was written";
}

// The case names become part of the test names, which is why they use underscores.
INSTANTIATE_TEST_SUITE_P(Bake, BadBakeInput, ::testing::ValuesIn(kBadBakes),
                         [](const auto& test) { return std::string(test.param.name); });

// An EXR image and its PNG picture stand or go together, in a bake as in a camera render: when
// either cannot be written (a folder has its name), neither is left, and the run fails.
TEST(ImagePair, OneThatCannotBeWrittenTakesTheOtherWithIt) {
    struct Case {
        const char* name;
        bool bake;
        bool pictureFails;  // else the EXR image fails
    };
    const Case cases[] = {{"render, picture", false, true},
                          {"render, image", false, false},
                          {"bake, picture", true, true},
                          {"bake, image", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string taken = scratch.file("taken");
        // A directory sitting at the output's path makes that one write fail.
        std::filesystem::create_directory(taken);
        const std::string exr = c.pictureFails ? scratch.file("out.exr") : taken;
        const std::string png = c.pictureFails ? taken : scratch.file("out.png");
        std::vector<std::string> arguments = {"--exr", exr, "--png", png};
        if (c.bake) {
            arguments.insert(
                arguments.begin(),
                {"bake", "--mesh", scratch.write("box.obj", boxObj()), "--resolution", "32"});
        } else {
            // The camera render has no subcommand and needs a size of its own.
            arguments.insert(arguments.end(), {"--width", "32", "--height", "20"});
        }
        const RendererRun run = runRenderer(scratch, arguments);
        ASSERT_TRUE(run.exited) << "died on a signal";
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_NE(run.errors.find(c.pictureFails ? "cannot write the PNG image"
                                                 : "cannot write the EXR image"),
                  std::string::npos)
            << run.errors;
        // is_regular_file is used because the taken path exists as a directory; exists would be
        // true for it.
        EXPECT_FALSE(std::filesystem::is_regular_file(exr));
        EXPECT_FALSE(std::filesystem::is_regular_file(png));
        // No file with the ".partial" suffix may be left behind for either output.
        EXPECT_FALSE(std::filesystem::exists(exr + ".partial"));
        EXPECT_FALSE(std::filesystem::exists(png + ".partial"));
    }
}

}  // namespace
