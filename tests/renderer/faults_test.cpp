// Faults end cleanly: two outputs that are one file however they are spelled are refused before
// anything is written; a full disk ends a bake on two threads promptly with the file named and
// nothing left; a signal mid-bake removes what was not whole and leaves the earlier outputs as
// they were; a read-only folder and a file system too small for the job are found before the work;
// a texture coordinate that is not a number refuses the mesh, and triangles of no area in space
// are left out with a count.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "box_model.h"
#include "exr_image.h"
#include "mesh_model.h"
#include "renderer_process.h"

namespace {

namespace fs = std::filesystem;

// Every file below `folder`, as paths relative to it.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Collision {
    const char* name;
    std::vector<std::string> arguments;  // OUT/ stands for the output folder
};

const Collision kCollisions[] = {
    {"a_map_over_the_exr_by_another_spelling",
     {"bake", "--mesh", "MESH", "--exr", "OUT/c.exr", "--map", "backDistance=OUT/./c.exr"}},
    {"the_picture_over_the_exr_through_a_dotted_folder",
     {"--exr", "OUT/c.exr", "--png", "OUT/sub/../c.exr"}},
    {"two_maps_in_one_file",
     {"bake", "--mesh", "MESH", "--map", "backDistance=OUT/m.png", "--map",
      "frontDistance=OUT/./m.png"}},
    {"a_map_over_every_udim_tile",
     {"bake", "--mesh", "MESH", "--udim", "--exr", "OUT/t.<UDIM>.exr", "--map",
      "backDistance=OUT/t.exr"}},
    {"a_file_reached_through_a_link", {"--exr", "OUT/real/a.exr", "--png", "OUT/link/a.exr"}},
    {"the_summary_over_the_picture", {"--png", "OUT/a.png", "--summary", "OUT/./a.png"}},
};

class CollidingOutputs : public ::testing::TestWithParam<Collision> {};
void PrintTo(const Collision& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(CollidingOutputs, AreRefusedBeforeAnythingIsWritten) {
    ScratchFolder scratch;
    const std::string out = scratch.file("out");
    fs::create_directories(out + "/real");
    fs::create_directory_symlink(out + "/real", out + "/link");
    std::vector<std::string> arguments;
    for (std::string a : GetParam().arguments) {
        if (a == "MESH") a = scratch.write("box.obj", boxObjBetween({0, 0, 0}, {2, 1, 0.5}));
        for (std::size_t at; (at = a.find("OUT/")) != std::string::npos;)
            a.replace(at, 4, out + "/");
        arguments.push_back(a);
    }
    // The images' defaults go to the output folder too.
    const bool bake = arguments.front() == "bake";
    for (const char* option : {"--exr", "--png"}) {
        if (std::find(arguments.begin(), arguments.end(), option) == arguments.end())
            arguments.insert(arguments.end(),
                             {option, out + "/default" + (option[2] == 'e' ? ".exr" : ".png")});
    }
    if (!bake) arguments.insert(arguments.end(), {"--width", "16", "--height", "10"});
    const RendererRun run = runRenderer(scratch, arguments);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("name the same file"), std::string::npos) << run.errors;
    EXPECT_EQ(filesBelow(out), std::vector<std::string>{}) << "something was written";
}

INSTANTIATE_TEST_SUITE_P(Faults, CollidingOutputs, ::testing::ValuesIn(kCollisions),
                         [](const auto& test) { return std::string(test.param.name); });

// A small file system of its own, mounted for a test and gone with it; none where the test may not
// mount one (not root, in a container without the right).
class SmallFileSystem {
   public:
    SmallFileSystem(const std::string& folder, const char* options) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

   private:
    std::string folder_;
    bool mounted_ = false;
};

TEST(Faults, AFullDiskEndsABakeOnTwoThreadsPromptlyNamingTheFile) {
    ScratchFolder scratch;
    const SmallFileSystem disk(scratch.file("disk"), "size=2m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    for (const bool udim : {false, true}) {
        SCOPED_TRACE(udim);
        std::vector<std::string> arguments = {"bake",
                                              "--mesh",
                                              kTestModels + "/Collada/duck.dae",
                                              "--resolution",
                                              "256",
                                              "--samples",
                                              "4",
                                              "--threads",
                                              "2",
                                              "--exr",
                                              scratch.file("disk/a/d.exr"),
                                              "--png",
                                              scratch.file("disk/a/d.png")};
        if (udim) arguments.push_back("--udim");
        const RendererRun run = finishRenderer(scratch, startRenderer(scratch, arguments), 60.0);
        ASSERT_FALSE(run.timedOut) << "the bake hung";
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_NE(run.errors.find("No space left on device"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(udim ? "d.1001.exr'" : "d.exr'"), std::string::npos)
            << run.errors;
        EXPECT_EQ(filesBelow(scratch.file("disk")), std::vector<std::string>{});
    }
}

TEST(Faults, FoldersThatCannotBeWrittenAndTooLittleRoomAreFoundBeforeTheWork) {
    ScratchFolder scratch;
    const SmallFileSystem readOnly(scratch.file("ro"), "ro,size=1m");
    const SmallFileSystem small(scratch.file("small"), "size=1m");
    if (!readOnly.mounted() || !small.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::string mesh = kTestModels + "/Collada/duck.dae";
    const RendererRun map =
        runRenderer(scratch, {"bake", "--mesh", mesh, "--resolution", "64", "--exr",
                              scratch.file("o/t.exr"), "--png", scratch.file("o/t.png"), "--map",
                              "backDistance=" + scratch.file("ro/maps/t.png")});
    EXPECT_EQ(map.exitCode, 1) << map.errors;
    EXPECT_NE(map.errors.find("cannot write the map '" + scratch.file("ro/maps/t.png")),
              std::string::npos)
        << map.errors;
    EXPECT_NE(map.errors.find("Read-only file system"), std::string::npos) << map.errors;
    EXPECT_FALSE(fs::exists(scratch.file("o"))) << "the bake ran";

    // 8192 x 8192 texels of every channel: far more than 1 MB whatever the compression.
    const RendererRun big = finishRenderer(
        scratch,
        startRenderer(scratch, {"bake", "--mesh", mesh, "--resolution", "8192", "--exr",
                                scratch.file("small/t.exr"), "--png", scratch.file("small/t.png")}),
        30.0);
    ASSERT_FALSE(big.timedOut) << "the bake began";
    EXPECT_EQ(big.exitCode, 1) << big.errors;
    EXPECT_NE(big.errors.find("however well it compresses"), std::string::npos) << big.errors;
    EXPECT_EQ(filesBelow(scratch.file("small")), std::vector<std::string>{});
}

TEST(Faults, ASignalMidBakeLeavesNothingHalfWrittenAndTheEarlierOutputsAsTheyWere) {
    ScratchFolder scratch;
    const std::string mesh = kTestModels + "/Collada/duck.dae";
    const std::vector<std::string> outputs = {
        "--exr",     scratch.file("o/t.exr"),
        "--png",     scratch.file("o/t.png"),
        "--map",     "backDistance=" + scratch.file("o/m.png"),
        "--summary", scratch.file("s.json")};
    std::vector<std::string> first = {"bake", "--mesh", mesh, "--resolution", "64"};
    first.insert(first.end(), outputs.begin(), outputs.end());
    ASSERT_EQ(runRenderer(scratch, first).exitCode, 0);
    const std::vector<std::string> before = filesBelow(scratch.file("o"));
    ASSERT_EQ(before, (std::vector<std::string>{"m.png", "t.exr", "t.png"}));
    std::vector<std::string> contents;
    for (const std::string& f : before) contents.push_back(readText(scratch.file("o/" + f)));

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A bake long enough to be stopped in its tiles.
        std::vector<std::string> second = {"bake", "--mesh",    mesh, "--resolution",
                                           "2048", "--samples", "16"};
        second.insert(second.end(), outputs.begin(), outputs.end());
        const pid_t pid = startRenderer(scratch, second);
        // Once its EXR image is being written, the shading has begun.
        for (int i = 0; i < 400 && !fs::exists(scratch.file("o/t.exr.partial")); ++i) usleep(25000);
        ASSERT_TRUE(fs::exists(scratch.file("o/t.exr.partial")));
        kill(pid, signal);
        const RendererRun run = finishRenderer(scratch, pid, 60.0);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.signal, signal) << run.errors;
        EXPECT_EQ(filesBelow(scratch.file("o")), before);
        for (std::size_t f = 0; f < before.size(); ++f)
            EXPECT_EQ(readText(scratch.file("o/" + before[f])), contents[f]) << before[f];
        const std::string summary = readText(scratch.file("s.json"));
        EXPECT_NE(summary.find("\"ok\": false"), std::string::npos) << summary;
        EXPECT_NE(summary.find("stopped by SIG"), std::string::npos) << summary;
    }
}

TEST(Faults, BadGeometryIsRefusedOrLeftOutWithACount) {
    ScratchFolder scratch;
    // A texture coordinate that is not a number (assimp reads OBJ's "nan" as 0, PLY's as not a
    // number).
    const std::string nanUv = scratch.write(
        "nan.ply",
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
        "property float z\nproperty float s\nproperty float t\nelement face 1\n"
        "property list uchar int vertex_indices\nend_header\n0 0 0 0 0\n1 0 0 1 0\n0 1 0 nan 1\n"
        "3 0 1 2\n");
    const RendererRun refused = runBake(scratch, nanUv, 16, {});
    EXPECT_EQ(refused.exitCode, 1) << refused.errors;
    EXPECT_NE(refused.errors.find("has a texture coordinate that is not a finite number"),
              std::string::npos)
        << refused.errors;

    // A triangle with an area in texture space, covering its left half, and two of no area in
    // space beside it: a line and a point, covering the right half.
    const std::string flat =
        scratch.write("flat.obj",
                      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 5 5\n"
                      "vt 0 0\nvt 0.5 0\nvt 0 1\nvt 0.5 0\nvt 1 0\nvt 1 1\nvt 0.6 1\n"
                      "f 1/1 2/2 3/3\nf 4/4 5/5 6/6\nf 7/4 7/5 7/7\n");
    const RendererRun run = runBake(scratch, flat, 16, {});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("2 triangles of '" + flat +
                              "' have no area in space (each a line or a point) and are left out"),
              std::string::npos)
        << run.errors;
    // Nothing right of the first triangle's edge at u = 0.5 is covered; the triangle itself is.
    const ExrImage image(scratch.file("out/thick.exr"));
    std::size_t left = 0, right = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float coverage = image.value("coverage", std::size_t(y) * image.width + x);
            if (coverage == 0.0f) continue;
            (x < image.width / 2 ? left : right) += 1;
        }
    }
    EXPECT_GT(left, 0u);
    EXPECT_EQ(right, 0u);
}

}  // namespace
