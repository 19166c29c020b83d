// The texels of a bake as a source of surface samples: sample positions inside each texel of a
// rectangle of texture space are looked up in the mesh's UV layout, and each one on a triangle
// becomes a surface sample at that triangle's point there, with its own normal. Baked tile by tile
// on several threads; each tile is handed on as soon as it is finished, so that memory grows with
// the threads and the tile size, not the resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sources/bake/high_projection.h"
#include "sources/bake/uv_layout.h"
#include "sources/sample_shading.h"

// A bake's padding without bounds: every texel of the image takes the nearest covered texel's
// values.
inline constexpr int kPaddingAll = -1;

// The tiles a bake is cut into, of this many texels square.
inline constexpr int kBakeTileSize = 64;

// An image's texels across and down (the top row is the rectangle's largest v), and its padding in
// texels (or kPaddingAll).
struct BakeSize {
    int width = 1, height = 1;
    int padding = 0;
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

// Bakes `area` of texture space into the setup's channels, in the run's image of texels. A sample
// is shaded where its position lies on a triangle (and, with a projection, lands on the other
// mesh). The coverage channel is the fraction of a texel's samples shaded, every other channel the
// mean over those; a padded texel takes the values of the nearest covered texel within `padding`
// (of the whole image with kPaddingAll, found by a distance transform of its coverage before the
// tiles are shaded), with coverage 0; any other texel is 0. Each finished tile goes to `done`. An
// exception in any thread (or in `done`) stops the others and is thrown again here.
ImageCounts bakeTexels(const ShadingSetup& setup, const BakedSurface& surface, const BakeArea& area,
                       int padding, const TileRun& run, const TileDone& done);
