/*
 * Renders a frame by cutting it into tiles that runTiles hands to render threads, each with its
 * own ThreadWork. Per pixel, each sample position becomes a film ray traced from the origin. A
 * miss is recorded as such. A hit is shaded into a zeroed result block and accumulated with its
 * world-space point and its object. The pixel's sums are then written into the frame.
 */
#include "tile_renderer.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "pixel_samples.h"
#include "sample_accumulator.h"
#include "surface_sample.h"
#include "tile_threads.h"

CameraFilm::CameraFilm(const Camera& camera, int width, int height)
    : halfWidth_(0.0), halfHeight_(0.0), width_(width), height_(height) {
    // Half the vertical field of view in radians; at 90 degrees halfHeight is tan(45°) = 1.
    halfHeight_ = std::tan(camera.verticalFovDegrees * 3.14159265358979323846 / 360.0);
    // A 200 by 100 image gets a halfWidth twice halfHeight, so the pixels stay square.
    halfWidth_ = halfHeight_ * width_ / height_;
}

Vec3 CameraFilm::ray(double x, double y) const {
    // x from 0 to width spans -halfWidth to halfWidth; y grows downward, so it is flipped to point
    // up, and the film lies along -z.
    const double sx = (2.0 * x / width_ - 1.0) * halfWidth_;
    const double sy = (1.0 - 2.0 * y / height_) * halfHeight_;
    return normalized({sx, sy, -1.0});
}

Vec3 cameraRay(const Camera& camera, int width, int height, double x, double y) {
    return CameraFilm(camera, width, height).ray(x, y);
}

namespace {

// What one render thread keeps: its render states, one result block and one pixel's sums.
struct ThreadWork {
    ThreadWork(const RenderContext& context, std::size_t resultSize, const Frame& frame)
        : states(context), result((resultSize + 7) / 8), pixel(frame.channels) {}
    StateChain states;
    std::vector<uint64_t> result;  // whole 8-byte words, so that any field is aligned
    SampleAccumulator pixel;
};

void renderTile(const RenderContext& context, const SampleShader& shader, const CameraFilm& film,
                const std::vector<std::array<double, 2>>& samples, ThreadWork& work, Frame& frame,
                int x0, int y0, int x1, int y1) {
    const Affine& internalToWorld = context.spaces->world.fromInternal;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The accumulator is reused from pixel to pixel, so its sums start over here.
            work.pixel.clear();
            for (const auto& [dx, dy] : samples) {
                const Vec3 direction = film.ray(x + dx, y + dy);
                const std::optional<SurfaceHit> hit = context.tracer->trace({}, direction, nullptr);
                if (!hit) {
                    work.pixel.addMiss();
                    continue;
                }
                // Zeroed before each shade so that fields the shader leaves unset carry nothing
                // over from the previous hit.
                std::fill(work.result.begin(), work.result.end(), 0);
                shadeSurfaceSample(context, shader, work.states, *hit, direction,
                                   work.result.data());
                // Rays are traced in internal space; the accumulator gets the hit point in world
                // space.
                work.pixel.addHit(work.result.data(), internalToWorld.point(hit->point),
                                  hit->primitive->object);
            }
            work.pixel.write(
                frame.pixel(std::size_t(y) * std::size_t(frame.width) + std::size_t(x)));
        }
    }
}

}  // namespace

void renderFrame(const RenderContext& context, const SampleShader& shader, std::size_t resultSize,
                 const TileSettings& settings, Frame& frame) {
    const std::vector<std::array<double, 2>> samples = pixelSamplePositions(settings.samples);
    const CameraFilm film(context.scene->camera, frame.width, frame.height);
    runTiles(
        frame.width, frame.height, settings.tileSize, settings.threads, settings.progress,
        "rendering", [&] { return ThreadWork(context, resultSize, frame); },
        [&](ThreadWork& mine, const ImageTile& t) {
            renderTile(context, shader, film, samples, mine, frame, t.x0, t.y0, t.x1, t.y1);
        });
}
