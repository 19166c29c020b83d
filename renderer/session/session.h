// One job of the renderer, the one entrance every front end takes (the command line, the Python
// module, the benchmarks, the in-process tests): opened from a job request, it hosts the plug-in
// with the job's settings, reads and places the models, works out the images the job makes, and
// runs the shading, handing every finished tile to a sink (tile_sink.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frames/frame_channels.h"
#include "hosting/sample_shader.h"
#include "session/job_request.h"
#include "session/tile_sink.h"
#include "sources/bake/high_projection.h"

class HostedScene;
class PluginHost;

struct ImageResult {
    JobImage image;
    ImageCounts counts;
    double shadingSeconds = 0.0;  // the source's tiles alone: no set-up, no lookup grid, no writes
};

// How a run is watched and steered.
struct RunControl {
    bool progressBar = false;  // a progress bar on standard error
    // Set by the caller to stop the run between tiles: run() then throws RunStopped.
    const std::atomic<bool>* stop = nullptr;
    // After every tile, from the thread that worked it: tiles done and the job's tiles in all.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // After each image, once the sink has ended it.
    std::function<void(const ImageResult&)> imageDone;
    // The shader run at every sample instead of the plug-in (a probe built into a test or
    // benchmark, compared with the plug-in); null: the plug-in.
    std::function<std::unique_ptr<SampleShader>(const RenderContext&, const ShaderInstance&)>
        shader;
};

struct JobResult {
    std::vector<ImageResult> images;
    ImageCounts total;
    double seconds = 0.0;  // the shading, and the sink's work on its tiles
    int threads = 1;
};

class Session {
   public:
    // Hosts the plug-in with the renderer's defaults and then the request's settings. Throws
    // FileError for a plug-in or declaration that cannot be used, RequestError for a setting.
    explicit Session(JobRequest request);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const JobRequest& request() const;
    bool isBake() const;
    const PluginHost& host() const;
    const Declaration& declaration() const;
    // What every pixel or texel holds: each result field, then position, objectId and coverage.
    const std::vector<FrameChannel>& channels() const;
    int threads() const;

    // Reads and places the models and works out the images the job makes: a camera render's frame,
    // a bake's unit square or UDIM tiles. Throws FileError for a model that cannot be used,
    // RequestError for tiles that select nothing. Done once; run() does it if nothing did before.
    const std::vector<JobImage>& images();

    // Shades every image, handing its tiles to `sink` (begin, every tile, end). Throws what a
    // render thread or the sink threw, or RunStopped when `control.stop` was set. May be run again
    // (a benchmark's repetitions): the models and the scene are kept.
    JobResult run(TileSink& sink, const RunControl& control = {});

    // How far a bake onto another model looked for it (the defaults worked out once the models
    // are read); zeros for any other job.
    ProjectionDistances projectionDistances() const;

    // The scene the plug-in's rays trace, built by run() (for benchmarks that cast the same rays
    // themselves); null before.
    const HostedScene* hostedScene() const;

    // Warnings found so far (texels where triangles overlap, samples that found no surface to
    // project to, ...), each once: the caller says them.
    std::vector<std::string> takeWarnings();

   private:
    struct State;
    std::unique_ptr<State> s_;
};
