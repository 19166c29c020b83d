// Benchmark 4: the reference renderer's built-in scene rendered with the plug-in, against the same
// renderer casting the same probe rays itself (its built-in probe), which fills the same result
// blocks. Only the rendering of the frame is timed: camera rays, probes and result blocks, not the
// scene set-up or the images. The two alternate, so that a busy machine slows both alike.
//   vantrel-render-bench [--repetitions N] [--width W] [--height H] [--threads T]
// Prints one JSON object with every timing, in seconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_plugin.h"
#include "bench_timing.h"
#include "builtin_probe.h"
#include "session/frame_sink.h"
#include "session/session.h"

namespace {

// Renders the session's frame once, with the plug-in or the built-in probe; the seconds its tiles
// took, and the frame.
double secondsToRender(Session& session, bool builtin, Frame* frame) {
    FrameSink frames(session.channels());
    RunControl control;
    if (builtin) {
        control.shader = [](const RenderContext& context, const ShaderInstance& instance) {
            return std::make_unique<BuiltinProbe>(context, instance);
        };
    }
    const JobResult result = session.run(frames, control);
    if (frame != nullptr) *frame = std::move(frames.images().front().frame);
    return result.images.front().shadingSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    RenderRequest request;  // the built-in scene from its own view, with the renderer's settings
    request.shader = benchmarkedPlugin();
    request.samples = 1;
    request.threads = int(std::max(1u, std::thread::hardware_concurrency()));
    int repetitions = 9;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0) break;
        if (!std::strcmp(argv[i], "--repetitions")) repetitions = value;
        if (!std::strcmp(argv[i], "--width")) request.width = value;
        if (!std::strcmp(argv[i], "--height")) request.height = value;
        if (!std::strcmp(argv[i], "--threads")) request.threads = value;
    }
    try {
        Session session(request);
        // Warm-up (first calls, caches), and the two must agree.
        Frame byPlugin(0, 0, {}), byBuiltin(0, 0, {});
        secondsToRender(session, false, &byPlugin);
        secondsToRender(session, true, &byBuiltin);
        if (byPlugin.values != byBuiltin.values) {
            std::fputs("vantrel-render-bench: the built-in probe and the plug-in disagree\n",
                       stderr);
            return 1;
        }
        std::vector<double> pluginSeconds, builtinSeconds;
        for (int r = 0; r < repetitions; ++r) {
            if (r % 2 == 0) {
                pluginSeconds.push_back(secondsToRender(session, false, nullptr));
                builtinSeconds.push_back(secondsToRender(session, true, nullptr));
            } else {
                builtinSeconds.push_back(secondsToRender(session, true, nullptr));
                pluginSeconds.push_back(secondsToRender(session, false, nullptr));
            }
        }
        std::printf(
            "{\"width\": %d, \"height\": %d, \"threads\": %d, \"plugin_seconds\": %s, "
            "\"builtin_seconds\": %s}\n",
            request.width, request.height, request.threads, list(pluginSeconds).c_str(),
            list(builtinSeconds).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-render-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
