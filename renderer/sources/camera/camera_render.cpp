#include "sources/camera/camera_render.h"

#include <array>
#include <vector>

#include "sources/camera/camera_film.h"
#include "sources/pixel_samples.h"

void renderFrame(const ShadingSetup& setup, const Camera& camera, const CameraSettings& settings,
                 Frame& frame) {
    const std::vector<std::array<double, 2>> samples = pixelSamplePositions(settings.samples);
    const CameraFilm film(camera, frame.width, frame.height);
    const RayTracer& tracer = *setup.context.tracer;
    struct NoSourceWork {};
    const TileRun run{frame.width,      frame.height,      settings.tileSize,
                      settings.threads, settings.progress, settings.what.c_str()};
    shadeTiles(
        setup, run, [] { return NoSourceWork{}; },
        [&](PixelShading& shading, NoSourceWork&, const ImageTile& tile) {
            for (int y = tile.y0; y < tile.y1; ++y) {
                for (int x = tile.x0; x < tile.x1; ++x) {
                    const auto sampleAt = [&](int s, SurfaceSample& sample) {
                        const Vec3 direction = film.ray(x + samples[s][0], y + samples[s][1]);
                        const std::optional<SurfaceHit> hit = tracer.trace({}, direction, nullptr);
                        if (hit) sample = seenAlong(*hit, direction);
                        return hit.has_value();
                    };
                    shading.shadePixel(
                        int(samples.size()), sampleAt,
                        frame.pixel(std::size_t(y) * std::size_t(frame.width) + std::size_t(x)),
                        ProbeCone::pixelKey(0, x, y));
                }
            }
        });
}
