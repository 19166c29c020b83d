// The seam between the sources of surface samples and the shading: a source (camera pixels,
// texels of a bake) works out the samples of each pixel, on a surface or not; the one loop here
// shades each of them with the plug-in's shader in a render state of its own and sums them into
// the pixel's channel values (sample_accumulator.h), on the shared tile threads (tile_threads.h).
// What differs between sources is only which surface samples they produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/tile_threads.h"
#include "frames/frame_channels.h"
#include "hosting/render_states.h"
#include "hosting/sample_shader.h"
#include "hosting/surface_sample.h"
#include "sources/probe_cone.h"
#include "sources/sample_accumulator.h"

// What every sample of a job is shaded with: `samples` per pixel or texel, the shader's result
// blocks of `resultSize` bytes summed into `channels`. With a cone, each sample's render state
// carries its own direction of the cone round the sample's normal; without one, the normal itself.
struct ShadingSetup {
    const RenderContext& context;
    const SampleShader& shader;
    std::size_t resultSize;
    const std::vector<FrameChannel>& channels;
    int samples = 1;
    const ProbeCone* cone = nullptr;
    // Which channels anything reads (the sink's); null: all. The others are left 0.
    const std::vector<bool>* read = nullptr;
};

// A finished tile of an image, as a source hands it on: `values` holds the channels' values of
// every pixel or texel of the tile, row by row.
struct FinishedTile {
    ImageTile tile;
    const float* values;
};

// What a source counts of an image.
struct ImageCounts {
    std::size_t covered = 0;     // pixels some sample of which hit something; texels some sample of
                                 // which is shaded
    std::size_t padded = 0;      // texels that took a covered neighbour's values
    std::size_t overlapped = 0;  // covered texels where two triangles hold a sample
    std::size_t unprojected = 0;  // texels with a sample whose projection found no surface
    std::size_t samples = 0;      // samples shaded

    ImageCounts& operator+=(const ImageCounts& more) {
        covered += more.covered;
        padded += more.padded;
        overlapped += more.overlapped;
        unprojected += more.unprojected;
        samples += more.samples;
        return *this;
    }
};

// Where a source hands each finished tile: called from the render threads, one at a time.
using TileDone = std::function<void(const FinishedTile&)>;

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

// Works the image's tiles on the run's threads (tile_threads.h), each thread with its own
// PixelShading and the source's own per-thread work made by `makeWork()`: `work(shading,
// sourceWork, tile)` for every tile. An exception in any thread stops the others and is thrown
// again here.
template <class MakeWork, class Work>
void shadeTiles(const ShadingSetup& setup, const TileRun& run, MakeWork makeWork, Work work) {
    struct ThreadWork {
        PixelShading shading;
        decltype(makeWork()) source;
    };
    runTiles(
        run,
        [&] {
            return ThreadWork{PixelShading(setup), makeWork()};
        },
        [&](ThreadWork& mine, const ImageTile& tile) { work(mine.shading, mine.source, tile); });
}
