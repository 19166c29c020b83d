// Benchmark 8: the bake's throughput on a real UV-mapped model, in probe rays per second, beside
// bare loops that cast the same rays from the same surface points: Embree's closest hit alone
// ("bare"), and through the ray tracer with every hit described as the host's trace describes it
// ("traced"); neither with the plug-in, texture-space lookups, sums or padding. The rays are the
// bake's own: a first run of the bake records, in place of the plug-in, the point and direction of
// every sample it is handed (with --spread, each sample's direction of the cone), and the plug-in's
// inward probe from there is what the bare loop casts. Each times its loop over the samples only:
// the bake's lookup grid is built before, as the renderer builds it once per image before its
// texels (set-up, which the set-up benchmark times).
//   vantrel-bake-bench [--repetitions N] [--model PATH] [--resolution N] [--samples N]
//                      [--spread DEGREES] [--distribution uniform|cosine] [--threads N]
//                      [--padding TEXELS]
// Prints one JSON object with every timing, in seconds.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_plugin.h"
#include "bench_timing.h"
#include "hosting/hosted_scene.h"
#include "session/session.h"

namespace {

// A ray the plug-in casts: its inward probe from just inside the surface (the renderer's
// startOffset of -0.001 along the probe's own direction), kept in single precision as the render
// state has it (a 2048 x 2048 bake of 16 samples records 67 million).
struct Probe {
    Vector origin, direction;
};

// Stands in for the plug-in in the recording run: keeps every sample's probe, fills nothing.
class ProbeRecorder : public SampleShader {
   public:
    explicit ProbeRecorder(std::vector<Probe>& probes) : probes_(probes) {}
    void shade(void*, RenderState& state) const override {
        const Vec3 n = toVec3(state.normal);
        const Probe probe{toVector(toVec3(state.point) - n * 0.001), toVector(-n)};
        std::lock_guard lock(mutex_);
        probes_.push_back(probe);
    }

   private:
    std::vector<Probe>& probes_;
    mutable std::mutex mutex_;
};

// Runs `work(i)` for i in [0, count) on `threads` threads.
template <class Work>
void onThreads(int threads, std::size_t count, Work work) {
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
    int repetitions = 5;
    BakeRequest request;
    request.shader = benchmarkedPlugin();
    request.mesh.file = "/usr/share/assimp/models/Collada/duck.dae";
    request.width = request.height = 512;
    request.samples = 4;
    // The samples alone, unless asked: padding looks up texels round each tile.
    request.padding = 0;
    request.threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--repetitions") repetitions = std::max(1, std::atoi(value.c_str()));
        if (option == "--model") request.mesh.file = value;
        if (option == "--resolution")
            request.width = request.height = std::max(1, std::atoi(value.c_str()));
        if (option == "--samples") request.samples = std::max(1, std::atoi(value.c_str()));
        if (option == "--spread") request.spread.degrees = std::atof(value.c_str());
        if (option == "--distribution" && value == "cosine")
            request.spread.distribution = ConeDistribution::kCosine;
        if (option == "--threads") request.threads = std::max(1, std::atoi(value.c_str()));
        if (option == "--padding") request.padding = std::max(0, std::atoi(value.c_str()));
    }
    try {
        Session session(request);
        // The bake's own rays, recorded by a run with the recorder in the plug-in's place.
        std::vector<Probe> probes;
        {
            DiscardingSink nothing;
            RunControl recording;
            recording.shader = [&probes](const RenderContext&, const ShaderInstance&) {
                return std::make_unique<ProbeRecorder>(probes);
            };
            session.run(nothing, recording);
        }
        const RayTracer& tracer = session.hostedScene()->tracer();

        const double kNoLimit = std::numeric_limits<double>::infinity();
        std::vector<double> bake, bare, traced;
        std::size_t bakeRays = 0;
        std::vector<uint8_t> hits(probes.size(), 0), described(probes.size(), 0);
        for (int r = 0; r < repetitions; ++r) {
            DiscardingSink nothing;
            const JobResult result = session.run(nothing);
            bake.push_back(result.images.front().shadingSeconds);
            bakeRays = result.total.samples;
            bare.push_back(seconds([&] {
                onThreads(request.threads, probes.size(), [&](std::size_t i) {
                    // Embree's closest hit alone: no description of the surface hit.
                    hits[i] = tracer.firstTriangle(toVec3(probes[i].origin),
                                                   toVec3(probes[i].direction), kNoLimit)
                                  ? 1
                                  : 0;
                });
            }));
            // The same rays through the tracer as the host's trace function casts them: each hit
            // described (point, normals, derivatives), the floor the earlier figures were set on.
            traced.push_back(seconds([&] {
                onThreads(request.threads, probes.size(), [&](std::size_t i) {
                    described[i] =
                        tracer.trace(toVec3(probes[i].origin), toVec3(probes[i].direction), nullptr)
                            ? 1
                            : 0;
                });
            }));
        }
        std::printf(
            "{\"model\": \"%s\", \"resolution\": %d, \"samples\": %d, \"spread\": %g, "
            "\"distribution\": \"%s\", \"threads\": %d, \"bake_rays\": %zu, \"bare_rays\": %zu, "
            "\"bare_hits\": %zu, \"traced_hits\": %zu, \"bake\": %s, \"bare\": %s, \"traced\": "
            "%s}\n",
            request.mesh.file.c_str(), request.width, request.samples, request.spread.degrees,
            distributionName(request.spread.distribution), request.threads, bakeRays, probes.size(),
            std::size_t(std::count(hits.begin(), hits.end(), 1)),
            std::size_t(std::count(described.begin(), described.end(), 1)), list(bake).c_str(),
            list(bare).c_str(), list(traced).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-bake-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
