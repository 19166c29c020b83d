// What the renderer tells other programs: the images and files a job would make (--list-outputs)
// are the ones it then writes; its summary (--summary) says what each image covered and which
// files are whole, the size and time of each as written, also when the job fails; a turntable's
// frames are the same images whether rendered together or one by one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "box_model.h"
#include "exr_image.h"
#include "mesh_model.h"
#include "renderer_process.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Parses the whole file as one JSON document; a missing or malformed summary makes the parse
// throw, which fails the test rather than yielding an empty object.
json readJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// A file's modification time in nanoseconds, as the summary gives it.
int64_t modifiedNs(const std::string& path) {
    // Joins whole seconds and nanoseconds into one count, e.g. 2 s and 500 ns gives 2000000500; a
    // file that cannot be stat'ed gives -1, so it can never match a real time in the summary.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    return int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

// Runs the same bake twice, first with --list-outputs and then with --summary, and compares the
// two reports image by image and file by file, so both must give the tiles in the same order, 1001
// then 1002.
TEST(JobReport, AUdimBakeWritesTheFilesItListsAndSummarisesThem) {
    ScratchFolder scratch;
    // The box with one face's island moved into the next tile: tiles 1001 and 1002.
    const std::string mesh = scratch.write("box.obj", boxObjBetween({0, 0, 0}, {2, 1, 0.5}, 1.0));
    const std::vector<std::string> bake = {
        "bake",         "--mesh",
        mesh,           "--udim",
        "--resolution", "32",
        "--samples",    "1",
        "--exr",        scratch.file("o/<UDIM>/t.exr"),
        "--map",        "coverage=" + scratch.file("o/c.<UDIM>.png")};
    // A copy, so that `bake` stays free of the listing flag for the summarised run below.
    std::vector<std::string> listing = bake;
    listing.push_back("--list-outputs");
    const RendererRun listed = runRenderer(scratch, listing);
    ASSERT_TRUE(listed.exited && listed.exitCode == 0) << listed.errors;
    // Listing only reports: not even the output folder may be created.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("o"))) << "the listing wrote something";
    const json list = json::parse(listed.output);
    EXPECT_EQ(list["mode"], "bake");
    EXPECT_EQ(list["outputs"]["exr"], scratch.file("o/<UDIM>/t.exr"));
    ASSERT_EQ(list["images"].size(), 2u);

    std::vector<std::string> summarised = bake;
    summarised.insert(summarised.end(), {"--summary", scratch.file("summary.json")});
    const RendererRun run = runRenderer(scratch, summarised);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const json summary = readJson(scratch.file("summary.json"));
    EXPECT_EQ(summary["ok"], true);
    EXPECT_EQ(summary["exitCode"], 0);
    ASSERT_EQ(summary["images"].size(), 2u);
    // The per-image sample counts must add up to the job's total checked after the loop.
    std::size_t samples = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const json& image = summary["images"][i];
        const json& listedImage = list["images"][i];
        EXPECT_EQ(image["tile"], 1001 + int(i));
        EXPECT_EQ(image["tile"], listedImage["tile"]);
        EXPECT_EQ(image["done"], true);
        const ExrImage exr(image["files"][0]["path"].get<std::string>());
        std::size_t covered = 0;
        // A texel counts as covered when any of it is covered, so partly covered edge texels count
        // too.
        for (std::size_t p = 0; p < exr.pixelCount(); ++p) covered += exr.value("coverage", p) > 0;
        EXPECT_EQ(image["texelsCovered"], covered);
        EXPECT_GT(covered, 0u);
        samples += image["samples"].get<std::size_t>();
        // Every file listed is written, whole, with the size and time the summary says.
        ASSERT_EQ(image["files"].size(), 3u);
        for (std::size_t f = 0; f < 3; ++f) {
            const json& file = image["files"][f];
            const std::string path = file["path"];
            EXPECT_EQ(path, listedImage["files"][f]["path"]);
            EXPECT_EQ(file["whole"], true) << path;
            EXPECT_EQ(file["bytes"], std::filesystem::file_size(path)) << path;
            // Compared to the nanosecond, so nothing may touch a file after the summary records
            // it.
            EXPECT_EQ(file["modifiedNs"], modifiedNs(path)) << path;
        }
    }
    EXPECT_EQ(summary["samples"], samples);
    // The third file of each image is the coverage map, named with its own tile.
    EXPECT_EQ(summary["images"][1]["files"][2]["path"], scratch.file("o/c.1002.png"));
}

// Files named without a folder go where the renderer runs, the summary among them.
TEST(JobReport, FilesWithoutAFolderAreWrittenInTheWorkingFolder) {
    ScratchFolder scratch;
    // The job runs with the scratch folder as its working folder, so the relative names a.exr,
    // a.png and s.json resolve there.
    const RendererRun run =
        finishRenderer(scratch, startRenderer(scratch,
                                              {"--width", "16", "--height", "10", "--exr", "a.exr",
                                               "--png", "a.png", "--summary", "s.json"},
                                              true, scratch.file("")));
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    const json summary = readJson(scratch.file("s.json"));
    // The working folder is reported as a canonical path, while the file paths stay exactly as
    // given on the command line.
    EXPECT_EQ(summary["cwd"], fs::canonical(scratch.file("")).string());
    EXPECT_EQ(summary["images"][0]["files"][0]["path"], "a.exr");
    EXPECT_TRUE(fs::is_regular_file(scratch.file("a.exr")));
    EXPECT_TRUE(fs::is_regular_file(scratch.file("a.png")));
}

// A folder already standing at the PNG's path makes that write fail; the summary must still be
// written and must name the file that failed.
TEST(JobReport, AFailedJobsSummarySaysWhyAndThatNothingIsWhole) {
    ScratchFolder scratch;
    // A folder where the picture should go: the image cannot be written.
    std::filesystem::create_directories(scratch.file("out/thick.png"));
    const RendererRun run =
        runBake(scratch, scratch.write("box.obj", boxObjBetween({0, 0, 0}, {2, 1, 0.5})), 16,
                {"--summary", scratch.file("summary.json")});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const json summary = readJson(scratch.file("summary.json"));
    EXPECT_EQ(summary["ok"], false);
    EXPECT_EQ(summary["exitCode"], 1);
    EXPECT_NE(summary["error"].get<std::string>().find("thick.png"), std::string::npos);
    ASSERT_EQ(summary["images"].size(), 1u);
    EXPECT_EQ(summary["images"][0]["done"], false);
    // A failed job must not report any of its files as whole, including ones it may have written
    // before the failure.
    for (const json& file : summary["images"][0]["files"]) EXPECT_EQ(file["whole"], false);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out/thick.exr")));
}

// Renders three turntable frames in one run and only frame 2 in a second run, then requires frame
// 2 to match in every channel value.
TEST(JobReport, ATurntablesFramesAreTheSameRenderedTogetherOrAlone) {
    ScratchFolder scratch;
    const std::vector<std::string> turntable = {"--mesh",    kTestModels + "/Collada/duck.dae",
                                                "--width",   "40",
                                                "--height",  "30",
                                                "--samples", "1",
                                                "--frames",  "3",
                                                "--exr",     scratch.file("all/spin.exr"),
                                                "--png",     scratch.file("all/spin.png")};
    const RendererRun whole = runRenderer(scratch, turntable);
    ASSERT_TRUE(whole.exited && whole.exitCode == 0) << whole.errors;
    std::vector<std::string> second = turntable;
    // The second --exr and --png come after the first ones, and the test expects these later ones
    // to take effect, since it reads frame 2 from the one/ folder.
    second.insert(second.end(), {"--frame", "2", "--exr", scratch.file("one/spin.exr"), "--png",
                                 scratch.file("one/spin.png")});
    const RendererRun alone = runRenderer(scratch, second);
    ASSERT_TRUE(alone.exited && alone.exitCode == 0) << alone.errors;
    // Frames are numbered from 1 and padded to four digits in the file names.
    for (const char* frame : {"0001", "0002", "0003"})
        EXPECT_TRUE(
            std::filesystem::exists(scratch.file("all/spin." + std::string(frame) + ".exr")));
    // Rendering a single frame writes only that frame.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("one/spin.0001.exr")));
    const ExrImage together(scratch.file("all/spin.0002.exr"));
    const ExrImage byItself(scratch.file("one/spin.0002.exr"));
    const ExrImage first(scratch.file("all/spin.0001.exr"));
    std::size_t differing = 0, turned = 0;
    for (const std::string& channel : together.channelNames()) {
        for (std::size_t p = 0; p < together.pixelCount(); ++p) {
            differing += together.value(channel, p) != byItself.value(channel, p);
            turned += together.value(channel, p) != first.value(channel, p);
        }
    }
    EXPECT_EQ(differing, 0u);
    // Frames 1 and 2 must differ in more than 100 values; without this, the equality check above
    // could pass even if every frame were identical.
    EXPECT_GT(turned, 100u) << "the frames are not turned";
    EXPECT_EQ(together.attribute("vantrel/camera/position"),
              byItself.attribute("vantrel/camera/position"));
}

}  // namespace
