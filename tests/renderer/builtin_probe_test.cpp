// The renderer's built-in probe stands in for the plug-in: over the built-in scene it fills the
// very same result blocks, byte for byte, for every setting it is given.
#include "builtin_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/request_error.h"
#include "session/frame_sink.h"
#include "session/session.h"

namespace {

using Settings = NamedValues;

// The built-in scene from its own view, rendered through the renderer's session with one instance
// set up as given, shaded by the plug-in or by the built-in probe: two samples per pixel, so that
// the means of the samples are compared too.
Frame render(const Settings& settings, bool byBuiltinProbe) {
    RenderRequest request;
    request.shader.plugin = VANTREL_PLUGIN_PATH;
    request.shader.declaration = VANTREL_DECLARATION_PATH;
    // The renderer's own defaults undone, so that each case says all it sets.
    request.shader.settings = {{"traceBack", "0"}, {"startOffset", "0"}, {"outputSpace", "0"}};
    request.shader.settings.insert(request.shader.settings.end(), settings.begin(), settings.end());
    request.width = 96;
    request.height = 60;
    request.samples = 2;
    request.threads = 2;
    Session session(request);
    FrameSink frames(session.channels());
    RunControl control;
    if (byBuiltinProbe) {
        control.shader = [](const RenderContext& context, const ShaderInstance& instance) {
            return std::make_unique<BuiltinProbe>(context, instance);
        };
    }
    session.run(frames, control);
    return std::move(frames.images().front().frame);
}

struct ProbeCase {
    const char* name;
    Settings settings;
};

const std::vector<ProbeCase> kCases = {
    {"scene_defaults", {{"traceBack", "1"}, {"startOffset", "-0.001"}, {"outputSpace", "2"}}},
    {"front_ray_from_the_surface_camera_space", {{"traceFront", "1"}, {"outputSpace", "3"}}},
    {"both_rays_shaped_in_object_space",
     {{"traceFront", "1"},
      {"traceBack", "1"},
      {"startOffset", "0.002"},
      {"useCutoff", "1"},
      {"frontCutoff", "1.5"},
      {"backCutoff", "0.5"},
      {"clampDistances", "1"},
      {"normalizeDistances", "1"},
      {"frontRange", "1"},
      {"backRange", "2"},
      {"outputSpace", "1"}}},
    {"input_point_light_space",
     {{"useInputPoint", "1"},
      {"inputPoint", "0.2,-0.4,-6"},
      {"inputNormal", "0,0,-1"},
      {"traceFront", "1"},
      {"traceBack", "1"},
      {"outputSpace", "5"}}},
    {"no_ray", {{"outputSpace", "2"}}},
};

class BuiltinProbeCase : public ::testing::TestWithParam<ProbeCase> {};
void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(BuiltinProbeCase, FillsTheSameResultBlocksAsThePlugin) {
    const Frame byPlugin = render(GetParam().settings, false);
    const Frame byBuiltin = render(GetParam().settings, true);

    const std::size_t coverage = byPlugin.channel("coverage");
    const std::size_t bytes = byPlugin.channels.size() * sizeof(float);
    std::size_t shaded = 0, differing = 0;
    for (std::size_t p = 0; p < byPlugin.pixelCount(); ++p) {
        if (byPlugin.pixel(p)[coverage] == 0.0f) continue;
        ++shaded;
        if (std::memcmp(byPlugin.pixel(p), byBuiltin.pixel(p), bytes) != 0) ++differing;
    }
    EXPECT_GT(shaded, byPlugin.pixelCount() / 2);
    EXPECT_EQ(differing, 0u) << "of " << shaded << " shaded pixels";
}

INSTANTIATE_TEST_SUITE_P(Settings, BuiltinProbeCase, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BuiltinProbe, RefusesAConnectedParameter) {
    RenderRequest request;
    request.shader.plugin = VANTREL_PLUGIN_PATH;
    request.shader.declaration = VANTREL_DECLARATION_PATH;
    request.shader.connections = {{"startOffset", "checker:1:0:0.01"}};
    request.width = request.height = 8;
    Session session(request);
    FrameSink frames(session.channels());
    RunControl control;
    control.shader = [](const RenderContext& context, const ShaderInstance& instance) {
        return std::make_unique<BuiltinProbe>(context, instance);
    };
    EXPECT_THROW(session.run(frames, control), RequestError);
}

}  // namespace
