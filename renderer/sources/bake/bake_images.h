// The images a bake makes: the unit square of texture space, or with UDIM tiles each tile that
// holds triangles (or those of a list that do).
#pragma once

#include <string>
#include <vector>

#include "sources/bake/uv_layout.h"

struct BakeImage {
    int tile;  // the UDIM tile, or 0 for the unit square
    UvRect rect;
};

// Without `udim`, the unit square; a triangle outside it is left out, with a warning in `warnings`
// that counts them. With `udim`, the tiles of `tiles` (all when empty) that hold triangles, with a
// warning naming those of the list that hold none. Throws
// FileError naming `mesh` when no triangle lies in the unit square, RequestError when the tiles
// asked for hold none.
std::vector<BakeImage> bakeImages(const UvLayout& layout, bool udim, const std::vector<int>& tiles,
                                  const std::string& mesh, std::vector<std::string>& warnings);
