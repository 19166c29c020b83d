// The seam between the sources of surface samples and the shading: a source (camera pixels,
// texels of a bake) works out the samples of each pixel, on a surface or not; the one loop here
// shades each of them with the plug-in's shader in a render state of its own and sums them into
// the pixel's channel values (sample_accumulator.h), on the shared tile threads (tile_threads.h).
// What differs between sources is only which surface samples they produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/tile_threads.h"
#include "frames/frame_channels.h"
#include "hosting/render_states.h"
#include "hosting/sample_shader.h"
#include "hosting/surface_sample.h"
#include "sources/probe_cone.h"
#include "sources/sample_accumulator.h"

// What every sample of one image is shaded with; the shader's result blocks are `resultSize`
// bytes, summed into `channels`. With a cone, each sample's render state carries its own
// direction of the cone round the sample's normal; without one, the normal itself.
struct ShadingSetup {
    const RenderContext& context;
    const SampleShader& shader;
    std::size_t resultSize;
    const std::vector<FrameChannel>& channels;
    const ProbeCone* cone = nullptr;
};

// One render thread's shading: its render states, one result block and one pixel's sums.
class PixelShading {
   public:
    explicit PixelShading(const ShadingSetup& setup);
    PixelShading(const PixelShading&) = delete;
    PixelShading& operator=(const PixelShading&) = delete;

    // Shades the samples s = 0 .. count - 1 of pixel `pixel` (ProbeCone::pixelKey), each as
    // `sampleAt(s, sample)` gives it (false: the sample lies on no surface), and writes the
    // pixel's channel values to `out`. Returns how many samples were shaded.
    template <class SampleAt>
    std::size_t shadePixel(int count, SampleAt&& sampleAt, float* out, uint64_t pixel) {
        sums_.clear();
        std::size_t shaded = 0;
        const ProbeCone* cone = setup_.cone;
        for (int s = 0; s < count; ++s) {
            if (!sampleAt(s, sample_)) {
                sums_.addMiss();
                continue;
            }
            if (cone != nullptr) sample_.normal = cone->direction(sample_.normal, s, pixel);
            shade(sample_);
            ++shaded;
        }
        sums_.write(out);
        return shaded;
    }

   private:
    void shade(const SurfaceSample& sample);

    const ShadingSetup& setup_;
    StateChain states_;
    std::vector<uint64_t> result_;  // whole 8-byte words, so that any field is aligned
    SampleAccumulator sums_;
    SurfaceSample sample_{};
};

// How an image is cut into tiles and worked.
struct TileRun {
    int width = 0, height = 0;
    int tileSize = 32;
    int threads = 1;
    bool progress = true;
    const char* what = "rendering";  // names the work on the progress bar
};

// Works the image's tiles on the run's threads, each thread with its own PixelShading and the
// source's own per-thread work made by `makeWork()`: `work(shading, sourceWork, tile)` for every
// tile. An exception in any thread stops the others and is thrown again here.
template <class MakeWork, class Work>
void shadeTiles(const ShadingSetup& setup, const TileRun& run, MakeWork makeWork, Work work) {
    struct ThreadWork {
        PixelShading shading;
        decltype(makeWork()) source;
    };
    runTiles(
        run.width, run.height, run.tileSize, run.threads, run.progress, run.what,
        [&] {
            return ThreadWork{PixelShading(setup), makeWork()};
        },
        [&](ThreadWork& mine, const ImageTile& tile) { work(mine.shading, mine.source, tile); });
}
