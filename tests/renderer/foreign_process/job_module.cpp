// The renderer as another program loads it: a module of the renderer's library, with one C
// function that runs a job through the session, as a Python extension or a DCC's plug-in would.
// It does not export the host functions; the host library it depends on does.
#include <cstdio>
#include <exception>

#include "session/frame_sink.h"
#include "session/session.h"

extern "C" __attribute__((visibility("default"))) int vantrel_module_render(
    const char* plugin, const char* declaration, double* largestThickness, char* error,
    int errorSize) {
    try {
        RenderRequest request;  // the built-in scene, with the renderer's settings
        request.shader.plugin = plugin;
        request.shader.declaration = declaration;
        request.width = 48;
        request.height = 30;
        request.samples = 1;
        request.threads = 2;
        Session session(request);
        FrameSink frames(session.channels());
        session.run(frames);
        const Frame& frame = frames.images().front().frame;
        const std::size_t thickness = frame.channel("backDistance");
        double largest = 0.0;
        for (std::size_t p = 0; p < frame.pixelCount(); ++p)
            largest = std::max(largest, double(frame.pixel(p)[thickness]));
        *largestThickness = largest;
        return 1;
    } catch (const std::exception& e) {
        std::snprintf(error, std::size_t(errorSize), "%s", e.what());
        return 0;
    }
}
