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
#include "sources/ordered_samples.h"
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

    // Whether the samples' rays go in directions of a cone, which scatter neighbouring rays.
    bool spreads() const { return setup_.cone != nullptr && setup_.cone->spreads(); }

    // Shades the samples of pixels p = 0 .. pixels - 1 as shadePixel() does, `sampleAt(p, s,
    // sample)` giving each, but all of them in the order of their rays (ordered_samples.h), and
    // writes each pixel's channel values to `out(p)`; `pixelKey(p)` is the pixel's key. Each
    // pixel's samples are still summed in their own order, so its values are those shadePixel()
    // writes. Returns how many samples were shaded.
    template <class SampleAt, class PixelKey, class Out>
    std::size_t shadePixels(std::size_t pixels, int count, SampleAt&& sampleAt, PixelKey&& pixelKey,
                            Out&& out) {
        const ProbeCone* cone = setup_.cone;
        const Affine& toWorld = setup_.context.spaces->world.fromInternal;
        batch_.reset(pixels * std::size_t(count), sums_.keptWords());
        for (std::size_t p = 0; p < pixels; ++p) {
            const uint64_t pixel = pixelKey(p);
            for (int s = 0; s < count; ++s) {
                if (!sampleAt(p, s, sample_)) continue;
                if (cone != nullptr) sample_.normal = cone->direction(sample_.normal, s, pixel);
                uint32_t* kept = batch_.add(p * count + s, described(sample_));
                sums_.keepSurface(sample_.surface.point, toWorld, sample_.surface.primitive.object,
                                  kept);
            }
        }
        batch_.inRayOrder([&](const DescribedSample& sample, uint32_t* kept) {
            runShader(sample);
            sums_.keepResult(result_.data(), kept);
        });
        for (std::size_t p = 0; p < pixels; ++p) {
            sums_.clear();
            for (int s = 0; s < count; ++s) {
                const std::size_t slot = p * count + s;
                if (batch_.holds(slot)) {
                    sums_.addKept(batch_.kept(slot));
                } else {
                    sums_.addMiss();
                }
            }
            sums_.write(out(p));
        }
        return batch_.size();
    }

   private:
    void shade(const SurfaceSample& sample);
    // Runs the shader on `sample` in a fresh render state, into result_.
    void runShader(const DescribedSample& sample);

    const ShadingSetup& setup_;
    StateChain states_;
    std::vector<uint64_t> result_;  // whole 8-byte words, so that any field is aligned
    SampleAccumulator sums_;
    SurfaceSample sample_{};
    OrderedSamples batch_;  // shadePixels()'s samples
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
