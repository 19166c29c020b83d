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
#include "frames/output_channels.h"
#include "hosting/hosted_scene.h"
#include "hosting/vantrel_shader.h"
#include "images/exr_output.h"
#include "images/image_output.h"
#include "images/png_preview.h"
#include "session/frame_sink.h"
#include "session/session.h"
#include "sources/camera/camera_film.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

int threadCount() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// A camera render of kWidth x kHeight pixels with the renderer's settings: the built-in scene, or
// the model of a mesh file.
RenderRequest frameRequest(int samples, const std::optional<std::string>& model) {
    RenderRequest request;
    request.shader = benchmarkedPlugin();
    request.width = kWidth;
    request.height = kHeight;
    request.samples = samples;
    request.threads = threadCount();
    if (model) request.model = ModelRequest{*model, std::nullopt, {}};
    return request;
}

// Renders the session's frame: the seconds its tiles took (into `render`), and the frame.
Frame renderedFrame(Session& session, std::vector<double>& render) {
    FrameSink frames(session.channels());
    const JobResult result = session.run(frames);
    render.push_back(result.images.front().shadingSeconds);
    return std::move(frames.images().front().frame);
}

// Benchmark 6 at one sample count: "render", "png" and "exr_COMPRESSION" timings.
std::string frameAndOutput(int samples, int repetitions, const std::string& out) {
    Session session(frameRequest(samples, std::nullopt));
    const std::vector<FrameChannel>& layout = session.channels();
    const std::vector<OutputChannel> all = outputChannels(layout, {}, false);
    const DeclaredField& shown = *session.declaration().result(kPreviewField);
    std::vector<double> render, png;
    std::vector<std::vector<double>> written(std::size(kExrCompressions));
    for (int r = 0; r < repetitions; ++r) {
        // A new frame each time, as the renderer makes one for its render.
        const Frame frame = renderedFrame(session, render);
        png.push_back(seconds([&] {
            WholeFile picture(FileError::File::kPngImage, out + "/frame.png");
            writePngPreview(picture, frame, shown, std::nullopt);
            picture.name();
        }));
        // Both images as the renderer writes them, the picture made while the EXR compresses.
        for (std::size_t c = 0; c < std::size(kExrCompressions); ++c) {
            const ImageFiles files{all, {}, kExrCompressions[c].compression, &shown, std::nullopt};
            written[c].push_back(seconds([&] {
                WholeFile exr(FileError::File::kExrImage, out + "/frame.exr");
                WholeFile picture(FileError::File::kPngImage, out + "/frame.png");
                writeImages(frame, files, exr, picture, threadCount());
                picture.name();
                exr.name();
            }));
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
    Session session(frameRequest(1, path));
    std::vector<double> cameraRays, shaded;
    std::atomic<std::size_t> hits{0};
    for (int r = 0; r < repetitions; ++r) {
        renderedFrame(session, shaded);  // the scene is built by the first run
        const HostedScene& scene = *session.hostedScene();
        const Camera camera{Affine{}, kModelFovDegrees};  // at the origin of the internal space
        hits = 0;
        cameraRays.push_back(seconds([&] {
            std::atomic<int> nextRow{0};
            const auto work = [&] {
                std::size_t mine = 0;
                for (int y = nextRow++; y < kHeight; y = nextRow++) {
                    for (int x = 0; x < kWidth; ++x) {
                        const Vec3 d = cameraRay(camera, kWidth, kHeight, x + 0.5, y + 0.5);
                        if (scene.tracer().trace({}, d, nullptr)) ++mine;
                    }
                }
                hits += mine;
            };
            std::vector<std::thread> pool;
            for (int t = 1; t < threadCount(); ++t) pool.emplace_back(work);
            work();
            for (std::thread& t : pool) t.join();
        }));
    }
    std::size_t triangles = 0;
    const TriangleSurfaces& meshes = session.hostedScene()->tracer().meshes();
    for (uint32_t o = 0; o < meshes.size(); ++o) triangles += meshes.mesh(o).triangles.size();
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
        const std::string one = frameAndOutput(1, repetitions, out);
        const std::string sixteen = frameAndOutput(16, std::max(1, repetitions / 3), out);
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
