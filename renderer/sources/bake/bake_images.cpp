/*
 * Decides which images a bake writes for a UV layout: without UDIM the single unit square, with
 * UDIM the tiles that hold triangles, narrowed to a requested list when one is given. Problems
 * that leave only part of the layout out become warnings added to the caller's list, and problems
 * that leave nothing to bake throw.
 */
#include "sources/bake/bake_images.h"

#include <algorithm>

#include "base/file_error.h"
#include "base/names.h"
#include "base/request_error.h"
#include "sources/bake/udim_tiles.h"

std::vector<BakeImage> bakeImages(const UvLayout& layout, bool udim, const std::vector<int>& tiles,
                                  const std::string& mesh, std::vector<std::string>& warnings) {
    if (!udim) {
        const UvRect unit{0.0, 0.0, 1.0, 1.0};
        std::size_t outside = 0;
        for (const UvTriangle& t : layout.triangles)
            outside += sharesArea(layout.corners(t), unit) ? 0 : 1;
        // An empty layout also throws here, since 0 outside equals 0 triangles.
        if (outside == layout.triangles.size()) {
            throw FileError(FileError::File::kMesh, mesh,
                            "no triangle lies in texture space [0, 1] x [0, 1]; bake with --udim "
                            "for tiles beyond it");
        }
        if (outside > 0) {
            warnings.push_back(std::to_string(outside) + " triangles of '" + mesh +
                               "' lie outside texture space [0, 1] x [0, 1] and are left out "
                               "(--udim bakes them into tiles)");
        }
        return {{0, unit}};
    }
    const std::vector<int> holding = udimTilesWithTriangles(layout);
    std::vector<int> chosen = holding;
    if (!tiles.empty()) {
        chosen.clear();
        std::vector<int> empty;
        for (int tile : tiles) {
            (std::binary_search(holding.begin(), holding.end(), tile) ? chosen : empty)
                .push_back(tile);
        }
        // The warning is given only when some tile is left to bake; when none is, the throw below
        // reports instead.
        if (!empty.empty() && !chosen.empty()) {
            warnings.push_back((empty.size() == 1 ? "tile " : "tiles ") +
                               joinedNames(empty, [](int tile) { return std::to_string(tile); }) +
                               (empty.size() == 1 ? " holds" : " hold") + " no triangle of '" +
                               mesh + "' and " + (empty.size() == 1 ? "is" : "are") + " not baked");
        }
    }
    // Also reached with an empty `tiles` when no tile holds triangles, in which case the list
    // reads "none".
    if (chosen.empty()) {
        const std::string list =
            joinedNames(holding, [](int tile) { return std::to_string(tile); });
        throw RequestError("--tiles selects no tile that holds triangles of '" + mesh +
                           "' (tiles with triangles: " + (list.empty() ? "none" : list) + ")");
    }
    std::vector<BakeImage> images;
    for (int tile : chosen) images.push_back({tile, udimTileRect(tile)});
    return images;
}
