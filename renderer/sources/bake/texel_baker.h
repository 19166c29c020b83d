// The texels of a bake as a source of surface samples: sample positions inside each texel of a
// rectangle of texture space are looked up in the mesh's UV layout, and each one on a triangle
// becomes a surface sample at that triangle's point there, with its own normal. Baked tile by tile
// on several threads; each tile is handed on as soon as it is finished, so that memory grows with
// the threads and the tile size, not the resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/tile_threads.h"
#include "sources/bake/high_projection.h"
#include "sources/bake/uv_layout.h"
#include "sources/sample_shading.h"

struct BakeSettings {
    int width = 1;  // texels across the rectangle; the top row is its largest v
    int height = 1;
    int samples = 1;  // sample positions per texel
    int padding = 0;  // texels; kPaddingAll: however far
    static constexpr int kPaddingAll = -1;
    int threads = 1;
    int tileSize = 64;
    bool progress = true;
    std::string what = "baking";  // on the progress bar
};

// One finished tile: `values` holds channels.size() values per texel, row by row.
struct BakedTile {
    ImageTile tile;  // its place in the grid of tiles and its texels
    const float* values;
};

struct BakeCounts {
    std::size_t coveredTexels = 0;      // texels some sample of which is shaded
    std::size_t paddedTexels = 0;       // texels that took a covered neighbour's values
    std::size_t overlappedTexels = 0;   // covered texels where two triangles hold a sample
    std::size_t unprojectedTexels = 0;  // texels with a sample whose projection found no surface
    std::size_t samples = 0;            // samples shaded

    BakeCounts& operator+=(const BakeCounts& more) {
        coveredTexels += more.coveredTexels;
        paddedTexels += more.paddedTexels;
        overlappedTexels += more.overlappedTexels;
        unprojectedTexels += more.unprojectedTexels;
        samples += more.samples;
        return *this;
    }
};

// What a bake fills: the texture space of the mesh in `layout` and, for a bake onto another
// mesh, the projection that finds the point the plug-in shades for each of its samples (null: the
// mesh's own point, in the setup's scene).
struct BakedSurface {
    const UvLayout& layout;
    const HighProjection* projection = nullptr;
};

// One image of a bake: a rectangle of texture space, as its lookup finds the triangles there (built
// once for the image, before its texels are baked), and the UDIM tile it is (0: none).
struct BakeArea {
    int tile;
    const UvLocator& locator;
};

// Bakes `area` of texture space into the setup's channels. A sample is shaded where its position
// lies on a triangle (and, with a projection, lands on the other mesh). The coverage channel is
// the fraction of a texel's samples shaded, every other channel the mean over those; a padded
// texel takes the values of the nearest covered texel within the padding (of the whole image with
// kPaddingAll, found by a distance transform of its coverage before the tiles are shaded), with
// coverage 0; any other texel is 0. `done` is called once per tile, from the render threads, one at
// a time. An exception in any thread (or in `done`) stops the others and is thrown again here.
BakeCounts bakeTexels(const ShadingSetup& setup, const BakedSurface& surface, const BakeArea& area,
                      const BakeSettings& settings,
                      const std::function<void(const BakedTile&)>& done);
