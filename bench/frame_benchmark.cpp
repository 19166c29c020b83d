// Benchmark 6 and 7: a whole frame of the reference renderer, and rays through a real model.
//   6. The built-in scene at 1920 x 1080, one sample per pixel (the output's hardest case: the
//      least rendering per pixel written) and the default 16: the time to make and render the
//      frame beside the time to write its EXR image (every channel, in each compression offered)
//      and its PNG picture, both as the renderer does them, and the PNG picture's time alone.
//   7. A real model from Debian's assimp-testmodels, framed by the renderer's camera: camera rays
//      per second through the ray tracer alone, and shaded samples per second with the plug-in
//      (a camera ray and the probe's ray each).
//   vantrel-frame-bench [--repetitions N] [--model PATH] [--out FOLDER]
// Prints one JSON object with every timing, in seconds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_plugin.h"
#include "bench_timing.h"
#include "hosting/hosted_scene.h"
#include "images/exr_output.h"
#include "images/image_output.h"
#include "images/png_preview.h"
#include "jobs/job_setup.h"
#include "scene/camera_placement.h"
#include "scene/default_scene.h"
#include "scene/mesh_file.h"
#include "scene/mesh_scene.h"
#include "sources/camera/camera_film.h"
#include "sources/camera/camera_render.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A scene hosted with the plug-in, seen by `camera`, with the settings the renderer gives every
// scene.
struct Hosted {
    Hosted(Scene s, const Camera& c)
        : camera(c),
          host(hostPlugin(benchmarkedPlugin())),
          scene(std::move(s), camera.cameraToWorld, host->instance()),
          channels(frameChannels(host->declaration())),
          setup{scene.context(), host->shader(), host->declaration().resultSize, channels} {}
    Camera camera;
    std::unique_ptr<PluginHost> host;
    HostedScene scene;
    std::vector<FrameChannel> channels;
    ShadingSetup setup;
};

int threadCount() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Benchmark 6 at one sample count: "render", "png" and "exr_COMPRESSION" timings.
std::string frameAndOutput(Hosted& h, int samples, int repetitions, const std::string& out) {
    CameraSettings tiles;
    tiles.threads = threadCount();
    tiles.samples = samples;
    tiles.progress = false;
    const std::vector<FrameChannel>& layout = h.channels;
    const std::vector<OutputChannel> all = outputChannels(layout, {}, false);
    const DeclaredField& shown = *h.host->declaration().result(kPreviewField);
    std::vector<double> render, png;
    std::vector<std::vector<double>> written(std::size(kExrCompressions));
    for (int r = 0; r < repetitions; ++r) {
        // A new frame each time, as the renderer makes one for its render.
        std::optional<Frame> made;
        render.push_back(seconds([&] {
            Frame& frame = made.emplace(kWidth, kHeight, layout);
            renderFrame(h.setup, h.camera, tiles, frame);
        }));
        const Frame& frame = *made;
        png.push_back(
            seconds([&] { writePngPreview(out + "/frame.png", frame, shown, std::nullopt); }));
        // Both images as the renderer writes them, the picture made while the EXR compresses.
        for (std::size_t c = 0; c < std::size(kExrCompressions); ++c) {
            const ImageFiles files{
                out + "/frame.exr", all,    {},          kExrCompressions[c].compression,
                out + "/frame.png", &shown, std::nullopt};
            written[c].push_back(seconds([&] { writeImages(frame, files, tiles.threads); }));
        }
    }
    std::string json = "{\"samples\": " + std::to_string(samples) +
                       ", \"render\": " + list(render) + ", \"png\": " + list(png);
    for (std::size_t c = 0; c < std::size(kExrCompressions); ++c)
        json += ", \"write_" + std::string(kExrCompressions[c].name) + "\": " + list(written[c]);
    return json + "}";
}

// Benchmark 7.
std::string raysThroughAModel(const std::string& path, int repetitions) {
    std::vector<SceneObject> objects = loadMeshFile(path);
    std::size_t triangles = 0;
    for (const SceneObject& o : objects)
        triangles += std::get<TriangleMesh>(o.shape).triangles.size();
    const BoundingSphere bounds = boundingSphere(objects);
    const Camera camera =
        placeCamera(framingView(bounds, bounds.centre, kModelFovDegrees, double(kWidth) / kHeight),
                    CameraRequest{});
    Hosted h(meshScene(std::move(objects), bounds, false), camera);
    const int threads = threadCount();

    std::vector<double> cameraRays, shaded;
    std::atomic<std::size_t> hits{0};
    for (int r = 0; r < repetitions; ++r) {
        hits = 0;
        cameraRays.push_back(seconds([&] {
            std::atomic<int> nextRow{0};
            const auto work = [&] {
                std::size_t mine = 0;
                for (int y = nextRow++; y < kHeight; y = nextRow++) {
                    for (int x = 0; x < kWidth; ++x) {
                        const Vec3 d = cameraRay(h.camera, kWidth, kHeight, x + 0.5, y + 0.5);
                        if (h.scene.tracer().trace({}, d, nullptr)) ++mine;
                    }
                }
                hits += mine;
            };
            std::vector<std::thread> pool;
            for (int t = 1; t < threads; ++t) pool.emplace_back(work);
            work();
            for (std::thread& t : pool) t.join();
        }));
        CameraSettings tiles;
        tiles.threads = threads;
        tiles.progress = false;
        Frame frame(kWidth, kHeight, h.channels);
        shaded.push_back(seconds([&] { renderFrame(h.setup, h.camera, tiles, frame); }));
    }
    return "{\"path\": \"" + path + "\", \"triangles\": " + std::to_string(triangles) +
           ", \"rays\": " + std::to_string(kWidth * kHeight) +
           ", \"hits\": " + std::to_string(hits.load()) + ", \"camera_rays\": " + list(cameraRays) +
           ", \"shaded_frame\": " + list(shaded) + "}";
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 5;
    std::string model =
        "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";
    std::string out = "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--repetitions"))
            repetitions = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--model")) model = argv[i + 1];
        if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    }
    try {
        Hosted builtIn(defaultScene(), placeCamera(defaultSceneView(), CameraRequest{}));
        const std::string one = frameAndOutput(builtIn, 1, repetitions, out);
        const std::string sixteen = frameAndOutput(builtIn, 16, std::max(1, repetitions / 3), out);
        const std::string rays = raysThroughAModel(model, repetitions);
        std::printf(
            "{\"width\": %d, \"height\": %d, \"threads\": %d, \"frames\": [%s, %s], "
            "\"model\": %s}\n",
            kWidth, kHeight, threadCount(), one.c_str(), sixteen.c_str(), rays.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-frame-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
