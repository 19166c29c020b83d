// Benchmark 8: the bake's throughput on a real UV-mapped model, in probe rays per second, beside a
// bare loop that casts the same rays from the same surface points through the ray tracer alone,
// without the plug-in, texture-space lookups, sums or padding. Each times its loop over the samples
// only: the bake's lookup grid is built once before, as the renderer builds it once per image
// before its texels (its set-up, which the set-up benchmark times).
//   vantrel-bake-bench [--repetitions N] [--model PATH] [--resolution N] [--samples N]
// Prints one JSON object with every timing, in seconds.
#include <algorithm>
#include <atomic>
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
#include "hosting/hosted_scene.h"
#include "jobs/job_setup.h"
#include "scene/camera_placement.h"
#include "scene/mesh_file.h"
#include "scene/mesh_scene.h"
#include "sources/bake/texel_baker.h"
#include "sources/bake/uv_layout.h"
#include "sources/pixel_samples.h"

namespace {

// Runs `work(i)` for i in [0, count) on every core.
template <class Work>
void onEveryCore(std::size_t count, Work work) {
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    const std::size_t chunk = 4096;
    const auto run = [&] {
        for (std::size_t start = next.fetch_add(chunk); start < count;
             start = next.fetch_add(chunk)) {
            for (std::size_t i = start; i < std::min(count, start + chunk); ++i) work(i);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 5, resolution = 512, samples = 4;
    std::string model = "/usr/share/assimp/models/Collada/duck.dae";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--repetitions"))
            repetitions = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--model")) model = argv[i + 1];
        if (!std::strcmp(argv[i], "--resolution")) resolution = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--samples")) samples = std::max(1, std::atoi(argv[i + 1]));
    }
    try {
        std::vector<SceneObject> objects = loadMeshFile(model);
        UvLayout layout =
            makeUvLayout(uvMeshes(objects), int(std::max(1u, std::thread::hardware_concurrency())));
        const BoundingSphere bounds = boundingSphere(objects);
        const Camera camera =
            placeCamera(framingView(bounds, bounds.centre, kModelFovDegrees, 1.0), CameraRequest{});

        // The plug-in as the bake runs it: the inward ray from just inside the surface.
        const std::unique_ptr<PluginHost> host = hostPlugin(benchmarkedPlugin());
        const HostedScene scene(meshScene(std::move(objects), bounds, false), camera.cameraToWorld,
                                host->instance());
        const RayTracer& tracer = scene.tracer();
        layout.readFrom(uvMeshes(tracer.meshes()));  // where the scene keeps the mesh now
        const std::vector<FrameChannel> channels = frameChannels(host->declaration());
        const ShadingSetup setup{scene.context(), host->shader(), host->declaration().resultSize,
                                 channels};

        BakeSettings settings;
        settings.width = settings.height = resolution;
        settings.samples = samples;
        settings.threads = int(std::max(1u, std::thread::hardware_concurrency()));
        settings.progress = false;
        const UvRect unit{0.0, 0.0, 1.0, 1.0};

        // The same surface points the bake shades, found once, outside the timing.
        struct Probe {
            Vec3 origin, direction;
        };
        std::vector<Probe> probes;
        const UvLocator locator(layout, unit, settings.threads);
        const auto positions = pixelSamplePositions(samples);
        for (int y = 0; y < resolution; ++y) {
            for (int x = 0; x < resolution; ++x) {
                for (const auto& [sx, sy] : positions) {
                    const double u = (x + sx) / resolution, v = 1.0 - (y + sy) / resolution;
                    const std::optional<UvHit> at = locator.find(u, v);
                    if (!at) continue;
                    const SurfaceHit hit = tracer.surfacePoint(
                        at->triangle->object, at->triangle->triangle, at->b1, at->b2);
                    const Vec3 n = hit.normal;
                    probes.push_back({hit.point - n * 0.001, -n});
                }
            }
        }

        std::vector<double> bake, bare;
        std::size_t bakeRays = 0;
        std::vector<uint8_t> hits(probes.size(), 0);
        for (int r = 0; r < repetitions; ++r) {
            bake.push_back(seconds([&] {
                bakeRays =
                    bakeTexels(setup, {layout}, {0, locator}, settings, [](const BakedTile&) {
                    }).samples;
            }));
            bare.push_back(seconds([&] {
                onEveryCore(probes.size(), [&](std::size_t i) {
                    hits[i] = tracer.trace(probes[i].origin, probes[i].direction, nullptr) ? 1 : 0;
                });
            }));
        }
        std::printf(
            "{\"model\": \"%s\", \"resolution\": %d, \"samples\": %d, \"threads\": %d, "
            "\"bake_rays\": %zu, \"bare_rays\": %zu, \"bare_hits\": %zu, \"bake\": %s, "
            "\"bare\": %s}\n",
            model.c_str(), resolution, samples, settings.threads, bakeRays, probes.size(),
            std::size_t(std::count(hits.begin(), hits.end(), 1)), list(bake).c_str(),
            list(bare).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-bake-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
