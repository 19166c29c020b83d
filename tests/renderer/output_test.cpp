// What the renderer writes besides the values: the channels and precisions asked for, a header
// that says how the image was made, and a --help text that is the one in renderer/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "exr_image.h"
#include "renderer_process.h"

namespace {

// The first fenced block after `heading` in the renderer's README.
std::string readmeBlockAfter(const std::string& heading) {
    // Reads the README at the path the build supplies, so the expected help text is always the
    // current one.
    const std::string readme = readText(VANTREL_RENDERER_README);
    const std::size_t at = readme.find(heading);
    // The search starts at the heading, so an earlier fenced block in the README is never taken.
    const std::size_t open = readme.find("```\n", at);
    const std::size_t close = readme.find("\n```\n", open + 4);
    // A heading or fence that is not found yields a message instead of a throw: the comparison in
    // the test then fails and shows which block was looked for.
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos) {
        return "(no fenced block after " + heading + ")";
    }
    // Skips the four characters of the opening fence and keeps the newline before the closing one:
    // for "```\nabc\n```\n", open is 0 and close is 7, so the length is 7 + 1 - 4 = 4 and the
    // block is "abc\n".
    return readme.substr(open + 4, close + 1 - (open + 4));
}

TEST(Help, IsTheUsageBlockOfTheReadme) {
    ScratchFolder scratch;
    RendererRun run = runRenderer(scratch, {"--help"}, false);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    // The help output must equal the block exactly, including its final newline.
    EXPECT_EQ(readmeBlockAfter("### Usage"), run.output);
    // The bake subcommand has its own help, checked against its own README section.
    run = runRenderer(scratch, {"bake", "--help"}, false);
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.errors;
    EXPECT_EQ(readmeBlockAfter("### Bake usage"), run.output);
}

class Output : public ::testing::Test {
   protected:
    // The common arguments go in front, so each test's own arguments follow them. Every call
    // writes the same out.exr and out.png.
    std::unique_ptr<ExrImage> render(std::vector<std::string> arguments) {
        const std::vector<std::string> common = {"--width",  "64",
                                                 "--height", "40",
                                                 "--exr",    scratch.file("out.exr"),
                                                 "--png",    scratch.file("out.png")};
        arguments.insert(arguments.begin(), common.begin(), common.end());
        const RendererRun run = runRenderer(scratch, arguments);
        EXPECT_TRUE(run.exited && run.exitCode == 0) << run.errors;
        return std::make_unique<ExrImage>(scratch.file("out.exr"));
    }
    ScratchFolder scratch;
};

TEST_F(Output, ChannelsAndHalfWriteWhatIsAskedAtThePrecisionItNeeds) {
    struct Case {
        const char* channels;
        bool half;
        // Channels come out sorted by name whatever order they were asked in; a channel asked for
        // twice appears once, and a vector channel becomes its .X, .Y and .Z components.
        std::vector<std::pair<std::string, Imf::PixelType>> expected;  // in the file's order
    };
    const Case cases[] = {
        {"backDistance,hitNormal.X,coverage",
         true,
         {{"backDistance", Imf::FLOAT}, {"coverage", Imf::HALF}, {"hitNormal.X", Imf::HALF}}},
        {"hitColor,position,objectId,hitPoint.Y",
         true,
         {{"hitColor.A", Imf::HALF},
          {"hitColor.B", Imf::HALF},
          {"hitColor.G", Imf::HALF},
          {"hitColor.R", Imf::HALF},
          {"hitPoint.Y", Imf::FLOAT},
          {"objectId", Imf::FLOAT},
          {"position.X", Imf::FLOAT},
          {"position.Y", Imf::FLOAT},
          {"position.Z", Imf::FLOAT}}},
        {"coverage,hitDerivU,coverage",
         false,
         {{"coverage", Imf::FLOAT},
          {"hitDerivU.X", Imf::FLOAT},
          {"hitDerivU.Y", Imf::FLOAT},
          {"hitDerivU.Z", Imf::FLOAT}}},
    };
    // The reference image has every channel at full precision, rendered with the same sample count
    // so that its values are the ones the reduced images should carry.
    const auto full = render({"--samples", "2"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channels) + (c.half ? " --half" : ""));
        std::vector<std::string> arguments = {"--samples", "2", "--channels", c.channels};
        if (c.half) arguments.push_back("--half");
        const auto image = render(arguments);
        std::vector<std::string> names;
        for (const auto& [name, type] : c.expected) {
            names.push_back(name);
            EXPECT_EQ(image->storedType(name), type) << name;
            // The same values as in the full image, to the precision of the channel.
            for (std::size_t p = 0; p < image->pixelCount(); ++p) {
                const float value = full->value(name, p);
                // Half channels allow 1e-3, or 1e-3 of the value above 1 (0.04 for a value of 40);
                // float channels must match exactly.
                EXPECT_NEAR(image->value(name, p), value,
                            type == Imf::HALF ? 1e-3 * std::max(1.0f, std::abs(value)) : 0.0)
                    << name << ", pixel " << p;
            }
        }
        // Comparing the whole list makes any channel that was not asked for fail the test.
        EXPECT_EQ(image->channelNames(), names);
    }
}

TEST_F(Output, HeaderSaysHowTheImageWasMade) {
    const auto image = render({"--samples", "3", "--set", "backRange=2.5", "--set",
                               "inputNormal=0,1,-0.25", "--connect", "frontCutoff=checker:0.5:1:2",
                               "--camera-position", "0,4,8", "--fov", "30"});
    // Values never given on the command line, such as startOffset and outputSpace, are recorded as
    // well; a connected parameter is recorded as its connection.
    const std::pair<const char*, const char*> expected[] = {
        {"vantrel/plugin", VANTREL_PLUGIN_PATH},
        {"vantrel/pluginVersion", "1"},
        {"vantrel/declaration", VANTREL_DECLARATION_PATH},
        {"vantrel/scene", "built-in"},
        {"vantrel/samples", "3"},
        {"vantrel/camera/position", "0,4,8"},
        {"vantrel/camera/verticalFov", "30"},
        {"vantrel/parameter/traceBack", "1"},
        {"vantrel/parameter/traceFront", "0"},
        {"vantrel/parameter/startOffset", "-0.001"},
        {"vantrel/parameter/outputSpace", "2"},
        {"vantrel/parameter/backRange", "2.5"},
        {"vantrel/parameter/inputNormal", "0,1,-0.25"},
        {"vantrel/parameter/frontCutoff", "connected to checker:0.5:1:2"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(image->attribute(name), value) << name;
    // Only the prefix is checked, since rfind from position 0 returns 0 only when the text starts
    // with it.
    EXPECT_EQ(image->attribute("vantrel/renderer").rfind("vantrel-render ", 0), 0u);
}

}  // namespace
