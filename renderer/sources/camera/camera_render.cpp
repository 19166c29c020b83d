/*
 * Shades camera pixels tile by tile. Each sample position of a pixel becomes a film ray traced
 * from the origin, each hit is seen along its ray, and shadePixel combines a pixel's samples into
 * its channel values. Finished tiles and their counts are passed out under one mutex.
 */
#include "sources/camera/camera_render.h"

#include <array>
#include <mutex>
#include <vector>

#include "sources/camera/camera_film.h"
#include "sources/pixel_samples.h"

ImageCounts renderTiles(const ShadingSetup& setup, const Camera& camera, const TileRun& run,
                        const TileDone& done) {
    const std::vector<std::array<double, 2>> samples = pixelSamplePositions(setup.samples);
    const CameraFilm film(camera, run.width, run.height);
    const RayTracer& tracer = *setup.context.tracer;
    const std::size_t n = setup.channels.size();
    ImageCounts total;
    std::mutex doneMutex;  // one tile handed on at a time, and the totals with it
    shadeTiles(
        setup, run, [] { return std::vector<float>(); },
        [&](PixelShading& shading, std::vector<float>& values, const ImageTile& tile) {
            const int width = tile.x1 - tile.x0;
            // Row-major with n channel values per pixel: a 32 by 32 tile with 3 channels takes
            // 3072 floats.
            values.resize(std::size_t(width) * std::size_t(tile.y1 - tile.y0) * n);
            ImageCounts counts;
            for (int y = tile.y0; y < tile.y1; ++y) {
                for (int x = tile.x0; x < tile.x1; ++x) {
                    const auto sampleAt = [&](int s, SurfaceSample& sample) {
                        const Vec3 direction = film.ray(x + samples[s][0], y + samples[s][1]);
                        // Traced from the origin, where the camera stands in internal space; on a
                        // miss the sample is left as it was and false is reported.
                        const std::optional<SurfaceHit> hit = tracer.trace({}, direction, nullptr);
                        if (hit) sample = seenAlong(*hit, direction);
                        return hit.has_value();
                    };
                    float* out =
                        values.data() + (std::size_t(y - tile.y0) * width + (x - tile.x0)) * n;
                    const std::size_t shaded = shading.shadePixel(
                        int(samples.size()), sampleAt, out, ProbeCone::pixelKey(0, x, y));
                    counts.samples += shaded;
                    // A pixel counts as covered when shadePixel reports at least one shaded
                    // sample.
                    counts.covered += shaded > 0 ? 1 : 0;
                }
            }
            // Tiles finish on several threads, so the lock keeps done calls and the running total
            // from overlapping.
            std::lock_guard lock(doneMutex);
            done(FinishedTile{tile, values.data()});
            total += counts;
        });
    return total;
}
