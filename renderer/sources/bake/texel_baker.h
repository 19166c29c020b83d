// The texels of a bake as a source of surface samples: sample positions inside each texel of a
// rectangle of texture space are looked up in the mesh's UV layout, and each one on a triangle
// becomes a surface sample at that triangle's point there, with its own normal. Baked tile by tile
// on several threads; each tile is handed on as soon as it is finished, so that memory grows with
// the threads and the tile size, not the resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sample_shading.h"
#include "tile_threads.h"
#include "uv_layout.h"

struct BakeSettings {
    int width = 1;  // texels across the rectangle; the top row is its largest v
    int height = 1;
    int samples = 1;  // sample positions per texel
    int padding = 0;  // texels
    int threads = 1;
    int tileSize = 64;
    bool progress = true;
};

// One finished tile: `values` holds channels.size() values per texel, row by row.
struct BakedTile {
    ImageTile tile;  // its place in the grid of tiles and its texels
    const float* values;
};

struct BakeCounts {
    std::size_t coveredTexels = 0;     // texels some sample position of which lies on a triangle
    std::size_t paddedTexels = 0;      // texels that took a covered neighbour's values
    std::size_t overlappedTexels = 0;  // covered texels where two triangles hold a sample
    std::size_t samples = 0;           // sample positions shaded

    BakeCounts& operator+=(const BakeCounts& more) {
        coveredTexels += more.coveredTexels;
        paddedTexels += more.paddedTexels;
        overlappedTexels += more.overlappedTexels;
        samples += more.samples;
        return *this;
    }
};

// Bakes `rect` of texture space into the setup's channels. The coverage channel is the fraction of
// a texel's sample positions on a triangle, every other channel the mean over those; a padded texel
// takes the values of the nearest covered texel within the padding, with coverage 0; any other
// texel is 0. `done` is called once per tile, from the render threads, one at a time. An exception
// in any thread (or in `done`) stops the others and is thrown again here.
BakeCounts bakeTexels(const ShadingSetup& setup, const UvLayout& layout, const UvRect& rect,
                      const BakeSettings& settings,
                      const std::function<void(const BakedTile&)>& done);
