// The command line, parsed in-process into the request of a camera render or of a bake: an option
// given again takes the value given last, options before `bake` that both modes take reach the
// bake, and each mode's own options are refused in the other.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The program name goes in as argv[0]. The char pointers point into the by-value arguments vector,
// which outlives the parse call.
CommandLine parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "vantrel-render");
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return parseCommandLine(int(argv.size()), argv.data());
}

// std::get throws if the line parsed to the other mode, so a check that names the wrong mode fails
// instead of reading another command's fields.
const RenderCommand& render(const CommandLine& line) {
    return std::get<RenderCommand>(line.command);
}
const BakeCommand& bake(const CommandLine& line) {
    return std::get<BakeCommand>(line.command);
}

// One accepted command line: its name becomes the test's name, and check asserts on the parsed
// result; a line that throws fails the test.
struct Accepted {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const CommandLine&)> check;
};

// Checks may parse further lines of their own to compare against a mode's defaults.
const Accepted kAccepted[] = {
    {"defaults_of_a_camera_render",
     {},
     [](const CommandLine& l) {
         // A fatal assertion returns from the lambda, so render(l) is not reached on a bake.
         ASSERT_FALSE(l.isBake());
         EXPECT_EQ(render(l).outputs.exr, "out/vantrel.exr");
         EXPECT_EQ(render(l).outputs.png, "out/vantrel.png");
         EXPECT_EQ(render(l).job.width, 640);
         // A camera render's PNG shows backDistance unless told otherwise.
         EXPECT_EQ(render(l).outputs.pngField, "backDistance");
     }},
    {"defaults_of_a_bake",
     {"bake", "--mesh", "m.obj"},
     [](const CommandLine& l) {
         // A bake's defaults differ from a camera render's: out/bake files, 1024 texels wide,
         // padding 8, 16 samples.
         ASSERT_TRUE(l.isBake());
         EXPECT_EQ(bake(l).job.mesh.file, "m.obj");
         EXPECT_EQ(bake(l).outputs.exr, "out/bake.exr");
         EXPECT_EQ(bake(l).outputs.png, "out/bake.png");
         EXPECT_EQ(bake(l).job.width, 1024);
         EXPECT_EQ(bake(l).job.padding, 8);
         EXPECT_EQ(bake(l).job.samples, 16);
     }},
    {"the_last_value_wins",
     {"--samples", "4", "--width", "10", "--samples", "8", "--width", "20", "--exr", "a.exr",
      "--exr", "b.exr"},
     [](const CommandLine& l) {
         // Each repeated option keeps its last value, 8, 20 and b.exr, whatever the order of the
         // others.
         EXPECT_EQ(render(l).job.samples, 8);
         EXPECT_EQ(render(l).job.width, 20);
         EXPECT_EQ(render(l).outputs.exr, "b.exr");
     }},
    {"options_before_bake_reach_the_bake",
     {"--samples", "4", "--exr", "t.exr", "--set", "traceFront=1", "--quiet", "bake", "--mesh",
      "m.obj"},
     [](const CommandLine& l) {
         EXPECT_EQ(bake(l).job.samples, 4);
         EXPECT_EQ(bake(l).outputs.exr, "t.exr");
         // The PNG path not given before bake takes the bake's default, not the camera render's.
         EXPECT_EQ(bake(l).outputs.png, "out/bake.png");
         // A setting given before bake reaches the bake's shader settings.
         EXPECT_EQ(bake(l).job.shader.settings, (NamedValues{{"traceFront", "1"}}));
         EXPECT_TRUE(l.quiet);
     }},
    {"a_value_after_bake_overrides_one_before",
     {"--samples", "4", "--channels", "hitColor", "--png", "a.png", "bake", "--mesh", "m.obj",
      "--samples", "2", "--channels", "coverage", "--png", "b.png"},
     [](const CommandLine& l) {
         // Values after bake replace those before it, including the channel list, which is
         // replaced and not appended to.
         EXPECT_EQ(bake(l).job.samples, 2);
         EXPECT_EQ(bake(l).outputs.channels, std::vector<std::string>{"coverage"});
         EXPECT_EQ(bake(l).outputs.png, "b.png");
     }},
    {"settings_and_connections_keep_their_order",
     {"--set", "traceFront=1", "--connect", "backRange=checker:1:0:1", "--set", "traceFront=0"},
     [](const CommandLine& l) {
         // Settings are kept as an ordered list with duplicates, not merged by name, so both
         // traceFront entries remain.
         EXPECT_EQ(render(l).job.shader.settings,
                   (NamedValues{{"traceFront", "1"}, {"traceFront", "0"}}));
         // Connections are kept in a list of their own, apart from settings.
         EXPECT_EQ(render(l).job.shader.connections, (NamedValues{{"backRange", "checker:1:0:1"}}));
     }},
    {"a_bake_of_width_by_height_texels",
     {"bake", "--mesh", "m.obj", "--resolution", "64x32", "--udim", "--tiles", "1001,1003-1004"},
     [](const CommandLine& l) {
         // 64x32 sets width and height separately, and the tile range 1003-1004 expands to both
         // ends.
         EXPECT_EQ(bake(l).job.width, 64);
         EXPECT_EQ(bake(l).job.height, 32);
         EXPECT_TRUE(bake(l).job.udim);
         EXPECT_EQ(bake(l).job.tiles, (std::vector<int>{1001, 1003, 1004}));
     }},
    {"the_camera_as_asked",
     {"--camera-position", "1,2,3", "--fov", "30", "--turntable", "90"},
     [](const CommandLine& l) {
         // The camera position is optional and is set only when given.
         ASSERT_TRUE(render(l).job.camera.position.has_value());
         EXPECT_EQ(render(l).job.camera.position->z, 3.0);
         EXPECT_EQ(render(l).job.camera.verticalFovDegrees, 30.0);
         EXPECT_EQ(render(l).job.camera.turntableDegrees, 90.0);
     }},
    {"a_spread_in_either_mode",
     {"--spread", "180", "--distribution", "cosine", "bake", "--mesh", "m.obj", "--spread", "0.5"},
     [](const CommandLine& l) {
         // The spread given after bake replaces 180, while the distribution given before bake
         // still reaches it.
         EXPECT_EQ(bake(l).job.spread.degrees, 0.5);
         EXPECT_EQ(bake(l).job.spread.distribution, ConeDistribution::kCosine);
         EXPECT_EQ(render(parse({"--spread", "180"})).job.spread.degrees, 180.0);
         // A camera render without --distribution uses the uniform distribution.
         EXPECT_EQ(render(parse({})).job.spread.distribution, ConeDistribution::kUniform);
     }},
    {"maps_in_a_udim_bake_with_all_padding",
     {"bake", "--mesh", "m.obj", "--udim", "--padding", "all", "--map", "backDistance=t.<UDIM>.png",
      "--map", "hitNormal=n.<UDIM>.tif", "--map-range", "0:2", "--map-depth", "8"},
     [](const CommandLine& l) {
         // Padding all is stored as kPaddingAll, not as a number.
         EXPECT_EQ(bake(l).job.padding, kPaddingAll);
         // Maps keep their order as name and path pairs, and their paths may hold <UDIM> in a UDIM
         // bake.
         EXPECT_EQ(bake(l).outputs.maps,
                   (NamedValues{{"backDistance", "t.<UDIM>.png"}, {"hitNormal", "n.<UDIM>.tif"}}));
         // The map range is optional; 0:2 gives a high end of 2.
         ASSERT_TRUE(bake(l).outputs.mapRange.has_value());
         EXPECT_EQ(bake(l).outputs.mapRange->high, 2.0);
         EXPECT_EQ(bake(l).outputs.mapDepth, 8);
     }},
    {"a_bake_onto_a_high_poly_mesh",
     {"bake", "--mesh", "low.fbx", "--high", "high.ply", "--cage", "cage.fbx", "--front", "0",
      "--rear", "2.5"},
     [](const CommandLine& l) {
         EXPECT_EQ(bake(l).job.high->file, "high.ply");
         EXPECT_EQ(bake(l).job.cage->file, "cage.fbx");
         // A front of 0 is accepted, and front stays unset unless given.
         EXPECT_EQ(bake(l).job.front, 0.0);
         EXPECT_EQ(bake(l).job.rear, 2.5);
         EXPECT_FALSE(bake(parse({"bake", "--mesh", "m.obj"})).job.front.has_value());
     }},
    {"parts_in_place_a_uv_set_what_rays_see_and_dithered_maps",
     {"--rays-see", "group", "bake", "--mesh", "low.fbx", "--high", "high.fbx", "--match-names",
      "--uv-set", "2", "--map", "backDistance=t.png", "--map-dither"},
     [](const CommandLine& l) {
         // --rays-see given before bake reaches the bake, and the checks that follow pin each
         // default.
         EXPECT_TRUE(bake(l).job.matchNames);
         EXPECT_EQ(bake(l).job.uvSet, 2);
         EXPECT_EQ(bake(l).job.raysSee, RaysSee::kGroup);
         EXPECT_TRUE(bake(l).outputs.mapDither);
         const CommandLine plain = parse({"bake", "--mesh", "m.obj"});
         EXPECT_FALSE(bake(plain).job.matchNames);
         EXPECT_EQ(bake(plain).job.uvSet, 0);
         EXPECT_EQ(bake(plain).job.raysSee, RaysSee::kAll);
         EXPECT_FALSE(bake(plain).outputs.mapDither);
         // --rays-see is taken by camera renders too.
         EXPECT_EQ(render(parse({"--rays-see", "mesh"})).job.raysSee, RaysSee::kMesh);
     }},
    {"a_turntable_frame_a_summary_and_the_list_of_outputs",
     {"--frames", "8", "--frame", "3", "--summary", "s.json", "--list-outputs"},
     [](const CommandLine& l) {
         EXPECT_EQ(render(l).job.frames, 8);
         // A single --frame becomes a one-element frame list.
         EXPECT_EQ(render(l).job.frameList, std::vector<int>{3});
         EXPECT_EQ(l.summary, "s.json");
         EXPECT_TRUE(l.listOutputs);
         // The summary path stays empty unless given.
         EXPECT_FALSE(parse({}).summary.has_value());
     }},
    {"help_of_the_bake",
     {"bake", "--help"},
     [](const CommandLine& l) {
         // A help request keeps the bake mode and is not refused for the missing --mesh.
         EXPECT_TRUE(l.help);
         EXPECT_TRUE(l.isBake());
     }},
};

// One refused command line: parse must throw UsageError whose message contains the given text.
struct Refused {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;  // part of what the user is told
};

// The cases cover options of the wrong mode, values out of range or malformed, and options that
// need another; some messages are given whole, so their wording is fixed.
const Refused kRefused[] = {
    {"camera_option_in_a_bake", {"bake", "--mesh", "m.obj", "--width", "64"}, "--width"},
    {"camera_option_before_bake", {"--ground", "bake", "--mesh", "m.obj"}, "--ground"},
    {"bake_option_in_a_camera_render", {"--padding", "4"}, "--padding"},
    {"bake_resolution_in_a_camera_render", {"--resolution", "64"}, "--resolution"},
    {"bake_without_a_mesh", {"bake"}, "--mesh"},
    {"setting_without_a_value", {"--set", "traceFront"}, "NAME=VALUE"},
    {"tiles_without_udim", {"bake", "--mesh", "m.obj", "--tiles", "1001"}, "--udim"},
    {"spread_above_180", {"--spread", "180.5"}, "--spread"},
    {"negative_spread", {"bake", "--mesh", "m.obj", "--spread", "-1"}, "--spread"},
    {"spread_not_a_number", {"--spread", "wide"}, "--spread"},
    {"unknown_distribution", {"--distribution", "gaussian"}, "--distribution"},
    {"cage_without_high", {"bake", "--mesh", "m.obj", "--cage", "c.obj"}, "--high"},
    {"front_without_high", {"bake", "--mesh", "m.obj", "--front", "1"}, "--high"},
    {"negative_front", {"bake", "--mesh", "m", "--high", "h", "--front", "-0.1"}, "--front"},
    {"infinite_rear", {"bake", "--mesh", "m", "--high", "h", "--rear", "inf"}, "--rear"},
    {"rear_not_a_number", {"bake", "--mesh", "m", "--high", "h", "--rear", "nan"}, "--rear"},
    {"front_in_a_camera_render", {"--front", "1"}, "--front"},
    {"cage_in_a_camera_render", {"--cage", "c.obj"}, "--cage"},
    {"high_in_a_camera_render", {"--high", "h.ply"}, "--high"},
    {"map_range_reversed", {"--map", "d=d.png", "--map-range", "2:1"}, "--map-range"},
    {"map_range_not_numbers", {"--map", "d=d.png", "--map-range", "low:high"}, "--map-range"},
    {"map_depth_12", {"--map", "d=d.png", "--map-depth", "12"}, "--map-depth"},
    {"map_without_a_path", {"--map", "backDistance"}, "--map"},
    {"udim_in_a_bake_without_udim",
     {"bake", "--mesh", "m.obj", "--map", "backDistance=t.<UDIM>.png"},
     "<UDIM>"},
    {"udim_in_a_camera_render", {"--exr", "frame.<UDIM>.exr"}, "<UDIM>"},
    {"a_map_onto_the_default_image", {"--map", "coverage=out/vantrel.png"}, "--png and --map"},
    {"two_maps_to_one_file",
     {"--map", "backDistance=t.png", "--map", "coverage=t.png"},
     "name the same file 't.png'"},
    {"padding_neither_a_number_nor_all",
     {"bake", "--mesh", "m.obj", "--padding", "some"},
     "--padding: expects a whole number from 0 to 64 or all, not 'some'"},
    {"no_samples", {"--samples", "0"}, "--samples: expects a whole number from 1 to 1024, not '0'"},
    {"width_0", {"--width", "0"}, "--width: expects a whole number from 1 to 65536, not '0'"},
    {"field_of_view_of_a_half_turn",
     {"--fov", "180"},
     "--fov: expects an angle above 0 and below 180 degrees, not '180'"},
    {"camera_position_of_two_numbers",
     {"--camera-position", "1,2"},
     "--camera-position: expects three finite numbers X,Y,Z, not '1,2'"},
    {"empty_channel_name",
     {"--channels", "backDistance,,coverage"},
     "--channels: expects names separated by commas, not 'backDistance,,coverage'"},
    {"resolution_0",
     {"bake", "--mesh", "m", "--resolution", "0"},
     "--resolution: expects N or WxH"},
    {"negative_resolution", {"bake", "--mesh", "m", "--resolution", "-5"}, "--resolution"},
    {"huge_resolution", {"bake", "--mesh", "m", "--resolution", "100000x100000"}, "--resolution"},
    {"resolution_without_a_height", {"bake", "--mesh", "m", "--resolution", "64x"}, "--resolution"},
    {"malformed_tile_list",
     {"bake", "--mesh", "m", "--udim", "--tiles", "1001-"},
     "--tiles: '' in the tile list"},
    {"tile_below_1001", {"bake", "--mesh", "m", "--udim", "--tiles", "1000"}, "not between 1001"},
    {"negative_rear", {"bake", "--mesh", "m", "--high", "h", "--rear", "-1"}, "--rear"},
    {"frame_without_frames", {"--frame", "2"}, "--frames"},
    {"distribution_without_spread", {"--distribution", "cosine"}, "give its --spread too"},
    {"map_range_without_a_map", {"--map-range", "0:1"}, "--map-range is for maps"},
    {"map_depth_without_a_map",
     {"bake", "--mesh", "m", "--map-depth", "8"},
     "--map-depth is for maps"},
    {"no_frames", {"--frames", "0"}, "--frames: expects a whole number from 1 to 9999"},
    {"negative_uv_set",
     {"bake", "--mesh", "m", "--uv-set", "-1"},
     "--uv-set: expects a whole number from 0 to 7, not '-1'"},
    {"uv_set_in_a_camera_render", {"--uv-set", "1"}, "--uv-set"},
    {"unknown_rays_see", {"--rays-see", "x"}, "--rays-see: expects all, mesh or group, not 'x'"},
    {"match_names_without_high", {"bake", "--mesh", "m", "--match-names"}, "--high"},
    {"map_dither_without_a_map",
     {"bake", "--mesh", "m", "--map-dither"},
     "--map-dither is for maps"},
};

class AcceptedLine : public ::testing::TestWithParam<Accepted> {};
class RefusedLine : public ::testing::TestWithParam<Refused> {};
// Without these, gtest would print each parameter as raw bytes; the case's name is printed
// instead.
void PrintTo(const Accepted& c, std::ostream* out) {
    *out << c.name;
}
void PrintTo(const Refused& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(AcceptedLine, BecomesTheRequestAskedFor) {
    // The parsed line is checked by the case's own lambda.
    GetParam().check(parse(GetParam().arguments));
}

TEST_P(RefusedLine, IsAUsageErrorNamingTheOption) {
    // Only UsageError is caught, so any other exception escapes and fails the test.
    try {
        parse(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        // The message is matched as a substring and printed whole when it does not match.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The case names become test names, so they must stay unique identifiers of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(CommandLine, AcceptedLine, ::testing::ValuesIn(kAccepted),
                         [](const auto& test) { return std::string(test.param.name); });
INSTANTIATE_TEST_SUITE_P(CommandLine, RefusedLine, ::testing::ValuesIn(kRefused),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
