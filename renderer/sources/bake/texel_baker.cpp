#include "sources/bake/texel_baker.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "sources/bake/texel_padding.h"
#include "sources/pixel_samples.h"

namespace {

// The bake's view of one rectangle of texture space at its resolution.
struct TexelGrid {
    const UvRect& rect;
    const BakeSize& settings;
    // The point of texture space at (x, y) in texel units from the image's top left corner.
    Uv at(double x, double y) const {
        return {rect.u0 + x * (rect.u1 - rect.u0) / settings.width,
                rect.v1 - y * (rect.v1 - rect.v0) / settings.height};
    }
};

// Where one sample position of a texel lies: a triangle of the layout and the barycentric
// coordinates there, and, in a bake onto another mesh, the point of it the sample projects to;
// found once for the coverage and used again for the shading.
struct SampleSpot {
    static constexpr uint32_t kNone = ~0u;
    uint32_t triangle = kNone;  // index into the layout; kNone: nothing to shade
    float b1 = 0.0f, b2 = 0.0f;
    RayTracer::TriangleSpot projected{};
};

// What one bake thread keeps besides its shading: the coverage, sample spots and values of the
// tile it works on with the padding round it.
struct TileWork {
    std::vector<uint8_t> covered, overlapped, unprojected;  // per texel of the padded region
    std::vector<SampleSpot> spots;    // samples per texel of the padded region
    std::vector<float> regionValues;  // channels per texel of the padded region
    std::vector<float> tileValues;    // channels per texel of the tile
    // Without bounds to the padding: the texels outside the tile whose values it takes.
    std::unordered_map<uint32_t, std::size_t> farTexels;  // texel index, offset in farValues
    std::vector<float> farValues;
    std::vector<SampleSpot> farSpots;
    std::vector<std::size_t> together;  // the tile's texels shaded together
};

struct Bake {
    const RayTracer& tracer;
    const UvLayout& layout;
    const HighProjection* projection;
    int udimTile;  // the image's, or 0
    const UvLocator& locator;
    const TexelGrid grid;
    const std::vector<FrameChannel>& channels;
    const std::vector<std::array<double, 2>> samples;
    const std::vector<std::array<int, 2>> paddingOffsets;
    std::size_t coverageChannel;                     // channels.size() when there is none
    const std::vector<uint32_t>* nearest = nullptr;  // with padding without bounds, by texel

    // Looks up every sample position of texel (x, y) into `spots`: whether any is shaded,
    // whether any lies on two triangles, and whether any found nothing to project to.
    void cover(int x, int y, SampleSpot* spots, uint8_t& covered, uint8_t& overlapped,
               uint8_t& unprojected) const {
        covered = overlapped = unprojected = 0;
        // Most texels lie inside one triangle, whose barycentric coordinates then give every
        // sample's place without a lookup (the same numbers the lookup would give).
        const Uv topLeft = grid.at(x, y), bottomRight = grid.at(x + 1, y + 1);
        const UvTriangle* sole =
            locator.soleTriangle(topLeft[0], bottomRight[1], bottomRight[0], topLeft[1]);
        thread_local std::vector<Uv> uvs;
        thread_local std::vector<std::optional<UvHit>> found;
        uvs.resize(samples.size());
        found.resize(samples.size());
        for (std::size_t s = 0; s < samples.size(); ++s) {
            uvs[s] = grid.at(x + samples[s][0], y + samples[s][1]);
            if (sole != nullptr) {
                const auto [b1, b2] = locator.barycentrics(*sole, uvs[s][0], uvs[s][1]);
                found[s] = UvHit{sole, b1, b2, false};
            }
        }
        if (sole == nullptr) locator.findAll(uvs.data(), samples.size(), found.data());
        for (std::size_t s = 0; s < samples.size(); ++s) {
            *spots = SampleSpot{};
            if (const std::optional<UvHit>& hit = found[s]) {
                *spots = {uint32_t(hit->triangle - layout.triangles.data()), float(hit->b1),
                          float(hit->b2)};
                if (hit->overlapped) overlapped = 1;
                if (projection != nullptr) {
                    const UvTriangle& t = *hit->triangle;
                    const auto landed =
                        projection->project(t.object, t.triangle, spots->b1, spots->b2);
                    if (landed) {
                        spots->projected = *landed;
                    } else {
                        spots->triangle = SampleSpot::kNone;
                        unprojected = 1;
                    }
                }
                if (spots->triangle != SampleSpot::kNone) covered = 1;
            }
            ++spots;
        }
    }

    // The sample at `spot`; false when it lies on nothing.
    bool sampleAt(const SampleSpot& spot, SurfaceSample& sample) const {
        if (spot.triangle == SampleSpot::kNone) return false;
        const UvTriangle& triangle = layout.triangles[spot.triangle];
        sample = projection != nullptr ? projection->sample(triangle.object, triangle.triangle,
                                                            spot.b1, spot.b2, spot.projected)
                                       : onSurface(tracer.surfacePoint(
                                             triangle.object, triangle.triangle, spot.b1, spot.b2));
        return true;
    }

    // Shades the samples of texel (x, y) that have something to shade and writes its values.
    std::size_t shade(PixelShading& shading, int x, int y, const SampleSpot* spots,
                      float* out) const {
        return shading.shadePixel(
            int(samples.size()),
            [&](int s, SurfaceSample& sample) { return sampleAt(spots[s], sample); }, out,
            ProbeCone::pixelKey(udimTile, x, y));
    }

    // Shades the covered texels of tile (x0, y0)-(x1, y1), whose values are all needed, together
    // and in the order of their rays, when a cone scatters the rays of neighbouring texels; each
    // texel's values are those shade() gives it. The work's texels are those of a region of
    // `rw` texels a row from (rx0, ry0). Returns how many samples were shaded.
    std::size_t shadeCovered(PixelShading& shading, TileWork& work, int x0, int y0, int x1, int y1,
                             int rx0, int ry0, int rw, std::vector<uint8_t>& shaded) const {
        if (!shading.spreads()) return 0;
        const std::size_t n = channels.size(), perTexel = samples.size();
        std::vector<std::size_t>& texels = work.together;
        texels.clear();
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t(y - ry0) * rw + (x - rx0);
                if (work.covered[i]) texels.push_back(i);
            }
        }
        const std::size_t count = shading.shadePixels(
            texels.size(), int(perTexel),
            [&](std::size_t p, int s, SurfaceSample& sample) {
                return sampleAt(work.spots[texels[p] * perTexel + std::size_t(s)], sample);
            },
            [&](std::size_t p) {
                return ProbeCone::pixelKey(udimTile, rx0 + int(texels[p] % rw),
                                           ry0 + int(texels[p] / rw));
            },
            [&](std::size_t p) { return work.regionValues.data() + texels[p] * n; });
        for (const std::size_t i : texels) shaded[i] = 1;
        return count;
    }

    // Starts fetching the corners of the triangles a texel's samples lie on.
    void prefetch(const SampleSpot* spots) const {
        if (projection != nullptr) return;  // its samples lie on the other mesh
        for (std::size_t s = 0; s < samples.size(); ++s) {
            if (spots[s].triangle == SampleSpot::kNone) continue;
            const UvTriangle& t = layout.triangles[spots[s].triangle];
            tracer.meshes().prefetch(t.object, t.triangle);
        }
    }

    ImageCounts tile(PixelShading& shading, TileWork& work, int x0, int y0, int x1, int y1) const {
        const BakeSize& s = grid.settings;
        const std::size_t n = channels.size();
        // The tile with its padding round it, within the image: every texel a padded texel of
        // the tile can take its values from.
        const int rx0 = std::max(0, x0 - s.padding), ry0 = std::max(0, y0 - s.padding);
        const int rx1 = std::min(s.width, x1 + s.padding), ry1 = std::min(s.height, y1 + s.padding);
        const int rw = rx1 - rx0, rh = ry1 - ry0;
        work.covered.assign(std::size_t(rw) * rh, 0);
        work.overlapped.assign(std::size_t(rw) * rh, 0);
        work.unprojected.assign(std::size_t(rw) * rh, 0);
        work.spots.resize(std::size_t(rw) * rh * samples.size());
        const auto coverAt = [&](int x, int y) {
            const std::size_t i = std::size_t(y - ry0) * rw + (x - rx0);
            cover(x, y, work.spots.data() + i * samples.size(), work.covered[i], work.overlapped[i],
                  work.unprojected[i]);
        };
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) coverAt(x, y);
        }
        // The texels round the tile are looked up only where padding can reach them from a
        // texel of the tile that is not covered: a tile covered whole looks up none of them (in
        // a bake onto another mesh, each lookup also casts its samples' projection rays).
        const TexelRect own{x0 - rx0, y0 - ry0, x1 - rx0, y1 - ry0};
        const std::vector<uint8_t> reach = paddingReach(work.covered, rw, rh, own, s.padding);
        for (int y = ry0; y < ry1; ++y) {
            for (int x = rx0; x < rx1; ++x) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
                const std::size_t i = std::size_t(y - ry0) * rw + (x - rx0);
                if (reach[i]) {
                    coverAt(x, y);
                } else {
                    std::fill_n(work.spots.data() + i * samples.size(), samples.size(),
                                SampleSpot{});
                }
            }
        }
        const std::vector<int64_t> sources =
            paddingSources(work.covered, rw, rh, paddingOffsets, own);

        ImageCounts counts;
        work.regionValues.resize(std::size_t(rw) * rh * n);
        std::vector<uint8_t> shaded(std::size_t(rw) * rh, 0);
        counts.samples += shadeCovered(shading, work, x0, y0, x1, y1, rx0, ry0, rw, shaded);
        const auto valuesOf = [&](int64_t i) -> const float* {
            float* v = work.regionValues.data() + std::size_t(i) * n;
            if (!shaded[i]) {
                // Texels are shaded mostly in order: the next one's corners are fetched meanwhile.
                if (std::size_t(i) + 1 < work.covered.size())
                    prefetch(work.spots.data() + std::size_t(i + 1) * samples.size());
                const int x = rx0 + int(i % rw), y = ry0 + int(i / rw);
                counts.samples +=
                    shade(shading, x, y, work.spots.data() + std::size_t(i) * samples.size(), v);
                shaded[i] = 1;
            }
            return v;
        };
        const int tw = x1 - x0;
        work.tileValues.assign(std::size_t(tw) * (y1 - y0) * n, 0.0f);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t(y - ry0) * rw + (x - rx0);
                float* out = work.tileValues.data() + (std::size_t(y - y0) * tw + (x - x0)) * n;
                if (work.unprojected[i]) ++counts.unprojected;
                if (sources[i] < 0) continue;
                place(valuesOf(sources[i]), out, work.covered[i], work.overlapped[i], counts);
            }
        }
        return counts;
    }

    // Puts the values a texel takes into the tile and counts it: covered, or padded (with
    // coverage 0).
    void place(const float* values, float* out, bool covered, bool overlapped,
               ImageCounts& counts) const {
        const std::size_t n = channels.size();
        std::copy(values, values + n, out);
        if (covered) {
            ++counts.covered;
            if (overlapped) ++counts.overlapped;
        } else {
            ++counts.padded;
            if (coverageChannel < n) out[coverageChannel] = 0.0f;
        }
    }

    // A tile whose padded texels take their values from the nearest covered texel of the whole
    // image, wherever it lies (`nearest`).
    ImageCounts tileUnbounded(PixelShading& shading, TileWork& work, int x0, int y0, int x1,
                              int y1) const {
        const std::size_t n = channels.size(), perTexel = samples.size();
        const int width = grid.settings.width, tw = x1 - x0, th = y1 - y0;
        const std::size_t texels = std::size_t(tw) * th;
        work.covered.assign(texels, 0);
        work.overlapped.assign(texels, 0);
        work.unprojected.assign(texels, 0);
        work.spots.resize(texels * perTexel);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t(y - y0) * tw + (x - x0);
                cover(x, y, work.spots.data() + i * perTexel, work.covered[i], work.overlapped[i],
                      work.unprojected[i]);
            }
        }
        ImageCounts counts;
        work.regionValues.resize(texels * n);
        std::vector<uint8_t> shaded(texels, 0);
        counts.samples += shadeCovered(shading, work, x0, y0, x1, y1, x0, y0, tw, shaded);
        work.farTexels.clear();
        work.farValues.clear();
        work.farSpots.resize(perTexel);
        work.tileValues.assign(texels * n, 0.0f);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = std::size_t(y - y0) * tw + (x - x0);
                if (work.unprojected[i]) ++counts.unprojected;
                const uint32_t own = uint32_t(y) * uint32_t(width) + uint32_t(x);
                const uint32_t source = (*nearest)[own];
                if (source == kNoTexel) continue;
                const int sx = int(source % uint32_t(width)), sy = int(source / uint32_t(width));
                const float* values;
                if (sx >= x0 && sx < x1 && sy >= y0 && sy < y1) {
                    const std::size_t s = std::size_t(sy - y0) * tw + (sx - x0);
                    if (!shaded[s]) {
                        counts.samples += shade(shading, sx, sy, work.spots.data() + s * perTexel,
                                                work.regionValues.data() + s * n);
                        shaded[s] = 1;
                    }
                    values = work.regionValues.data() + s * n;
                } else {
                    auto [at, added] = work.farTexels.try_emplace(source, work.farValues.size());
                    if (added) {
                        work.farValues.resize(work.farValues.size() + n);
                        uint8_t covered, overlapped, unprojected;
                        cover(sx, sy, work.farSpots.data(), covered, overlapped, unprojected);
                        counts.samples += shade(shading, sx, sy, work.farSpots.data(),
                                                work.farValues.data() + at->second);
                    }
                    values = work.farValues.data() + at->second;
                }
                place(values, work.tileValues.data() + i * n, source == own, work.overlapped[i],
                      counts);
            }
        }
        return counts;
    }

    // Whether each texel of the image is covered, found on the run's threads.
    std::vector<uint8_t> coverage(const TileRun& run) const {
        const BakeSize& s = grid.settings;
        std::vector<uint8_t> covered(std::size_t(s.width) * std::size_t(s.height), 0);
        TileRun quiet = run;
        quiet.progress = false;
        quiet.tileDone = nullptr;
        runTiles(
            quiet, [&] { return std::vector<SampleSpot>(samples.size()); },
            [&](std::vector<SampleSpot>& spots, const ImageTile& t) {
                for (int y = t.y0; y < t.y1; ++y) {
                    for (int x = t.x0; x < t.x1; ++x) {
                        uint8_t overlapped, unprojected;
                        cover(x, y, spots.data(), covered[std::size_t(y) * s.width + x], overlapped,
                              unprojected);
                    }
                }
            });
        return covered;
    }
};

std::size_t coverageChannelOf(const std::vector<FrameChannel>& channels) {
    std::size_t i = 0;
    while (i < channels.size() && channels[i].source != FrameChannel::Source::kCoverage) ++i;
    return i;
}

}  // namespace

ImageCounts bakeTexels(const ShadingSetup& setup, const BakedSurface& surface, const BakeArea& area,
                       int padding, const TileRun& run, const TileDone& done) {
    const std::vector<FrameChannel>& channels = setup.channels;
    const BakeSize size{run.width, run.height, padding};
    Bake bake{*setup.context.tracer,
              surface.layout,
              surface.projection,
              area.tile,
              area.locator,
              TexelGrid{area.locator.rect(), size},
              channels,
              pixelSamplePositions(setup.samples),
              paddingOffsets(std::max(padding, 0)),
              coverageChannelOf(channels)};
    const bool unbounded = padding == kPaddingAll;
    std::vector<uint32_t> nearest;
    if (unbounded) {
        nearest = nearestCoveredTexels(bake.coverage(run), run.width, run.height);
        bake.nearest = &nearest;
    }

    ImageCounts total;
    std::mutex doneMutex;  // one tile handed on at a time, and the totals with it
    shadeTiles(
        setup, run, [] { return TileWork{}; },
        [&](PixelShading& shading, TileWork& mine, const ImageTile& t) {
            const ImageCounts counts =
                unbounded ? bake.tileUnbounded(shading, mine, t.x0, t.y0, t.x1, t.y1)
                          : bake.tile(shading, mine, t.x0, t.y0, t.x1, t.y1);
            std::lock_guard lock(doneMutex);
            done(FinishedTile{t, mine.tileValues.data()});
            total += counts;
        });
    return total;
}
