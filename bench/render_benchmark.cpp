// Benchmark 4: the reference renderer's built-in scene rendered with the plug-in, against the same
// renderer casting the same probe rays itself (its built-in probe), which fills the same result
// blocks. Only the rendering of the frame is timed: camera rays, probes and result blocks, not the
// scene set-up or the images. The two alternate, so that a busy machine slows both alike.
//   vantrel-render-bench [--repetitions N] [--width W] [--height H] [--threads T]
// Prints one JSON object with every timing, in seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "bench_plugin.h"
#include "bench_timing.h"
#include "builtin_probe.h"
#include "hosting/hosted_scene.h"
#include "jobs/job_setup.h"
#include "scene/default_scene.h"
#include "sources/camera/camera_render.h"

namespace {

// The built-in scene from its own view, with the settings the renderer gives it: the inward ray
// from just inside the surface, results in world space.
struct BuiltInScene {
    std::unique_ptr<PluginHost> host = hostPlugin(benchmarkedPlugin());
    Camera camera = placeCamera(defaultSceneView(), CameraRequest{});
    HostedScene scene{defaultScene(), camera.cameraToWorld, host->instance()};
};

double secondsToRender(const BuiltInScene& s, const SampleShader& shader,
                       const CameraSettings& settings, Frame& frame) {
    const ShadingSetup setup{s.scene.context(), shader, s.host->declaration().resultSize,
                             frame.channels};
    return seconds([&] { renderFrame(setup, s.camera, settings, frame); });
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 9, width = 640, height = 400;
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0) break;
        if (!std::strcmp(argv[i], "--repetitions")) repetitions = value;
        if (!std::strcmp(argv[i], "--width")) width = value;
        if (!std::strcmp(argv[i], "--height")) height = value;
        if (!std::strcmp(argv[i], "--threads")) threads = value;
    }
    try {
        BuiltInScene s;
        const SampleShader& plugin = s.host->shader();
        const BuiltinProbe builtin(s.scene.context(), s.host->instance());
        CameraSettings tiles;
        tiles.threads = threads;
        tiles.progress = false;
        Frame byPlugin(width, height, frameChannels(s.host->declaration()));
        Frame byBuiltin(width, height, frameChannels(s.host->declaration()));

        secondsToRender(s, plugin, tiles, byPlugin);  // warm-up: first calls, caches
        secondsToRender(s, builtin, tiles, byBuiltin);
        if (std::memcmp(byPlugin.values.data(), byBuiltin.values.data(),
                        byPlugin.values.size() * sizeof(float)) != 0) {
            std::fputs("vantrel-render-bench: the built-in probe and the plug-in disagree\n",
                       stderr);
            return 1;
        }
        std::vector<double> pluginSeconds, builtinSeconds;
        for (int r = 0; r < repetitions; ++r) {
            if (r % 2 == 0) {
                pluginSeconds.push_back(secondsToRender(s, plugin, tiles, byPlugin));
                builtinSeconds.push_back(secondsToRender(s, builtin, tiles, byBuiltin));
            } else {
                builtinSeconds.push_back(secondsToRender(s, builtin, tiles, byBuiltin));
                pluginSeconds.push_back(secondsToRender(s, plugin, tiles, byPlugin));
            }
        }
        std::printf(
            "{\"width\": %d, \"height\": %d, \"threads\": %d, \"plugin_seconds\": %s, "
            "\"builtin_seconds\": %s}\n",
            width, height, threads, list(pluginSeconds).c_str(), list(builtinSeconds).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-render-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
