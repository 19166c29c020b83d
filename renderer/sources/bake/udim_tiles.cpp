/*
 * Maps points of texture space to UDIM tile numbers and tile numbers back to their unit squares,
 * reads tile lists written as text, names each tile's file, and finds the tiles a layout's
 * triangles overlap. The list reader passes every number through parseTile, which accepts only a
 * whole in-range number. udimTilesWithTriangles narrows each triangle to the tiles its bounding
 * box reaches, then tests each of them with sharesArea against udimTileRect. Both lists are
 * collected in a std::set, so they come out sorted and without repeats.
 */
#include "sources/bake/udim_tiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

// `list` only serves the error messages. from_chars must consume all of `text`, so "10a", " 1001"
// and "" are all rejected.
int parseTile(std::string_view text, const std::string& list) {
    int tile = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), tile);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("'" + std::string(text) + "' in the tile list '" + list +
                                    "' is not a tile number");
    }
    if (tile < kFirstUdimTile || tile > kLastUdimTile) {
        throw std::invalid_argument("tile " + std::string(text) + " in the tile list '" + list +
                                    "' is not between " + std::to_string(kFirstUdimTile) + " and " +
                                    std::to_string(kLastUdimTile));
    }
    return tile;
}

}  // namespace

int udimTileAt(double u, double v) {
    // Written negated, so that a NaN coordinate also gives 0. For example, (2.5, 1.2) gives 1001 +
    // 2 + 10 = 1013.
    if (!(u >= 0.0 && u < 10.0 && v >= 0.0)) return 0;
    const double tile = kFirstUdimTile + std::floor(u) + 10.0 * std::floor(v);
    // A point with a large v, past tile 9999, also gives 0.
    return tile <= kLastUdimTile ? int(tile) : 0;
}

UvRect udimTileRect(int tile) {
    // The inverse of udimTileAt: tile 1013 gives u = 12 % 10 = 2 and v = 12 / 10 = 1, the square
    // [2, 3) x [1, 2).
    const int u = (tile - kFirstUdimTile) % 10, v = (tile - kFirstUdimTile) / 10;
    return {double(u), double(v), double(u + 1), double(v + 1)};
}

std::vector<int> parseUdimTileList(const std::string& text) {
    std::set<int> tiles;
    std::string_view rest = text;
    // An empty item, such as the one after a trailing comma, fails in parseTile.
    if (rest.empty()) throw std::invalid_argument("the tile list is empty");
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // The split is at the first dash only, so in "1001-1003-1005" the end "1003-1005" fails
        // parseTile.
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            tiles.insert(parseTile(item, text));
        } else {
            const int first = parseTile(item.substr(0, dash), text);
            const int last = parseTile(item.substr(dash + 1), text);
            if (last < first) {
                throw std::invalid_argument("the range '" + std::string(item) +
                                            "' in the tile list '" + text + "' runs backwards");
            }
            // Overlapping ranges and repeated tiles merge in the set.
            for (int tile = first; tile <= last; ++tile) tiles.insert(tile);
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return {tiles.begin(), tiles.end()};
}

std::string udimTilePath(const std::string& path, int tile) {
    const std::string placeholder = kUdimPlaceholder;
    if (path.find(placeholder) != std::string::npos) {
        std::string named = path;
        for (std::size_t at; (at = named.find(placeholder)) != std::string::npos;)
            named.replace(at, placeholder.size(), std::to_string(tile));
        return named;
    }
    std::filesystem::path p(path);
    const std::string extension = p.extension().string();
    // This strips only the last extension: "a.tar.gz" gives "a.tar.1002.gz", and "out/thick" gives
    // "out/thick.1002".
    p.replace_extension();
    return p.string() + "." + std::to_string(tile) + extension;
}

std::vector<int> udimTilesWithTriangles(const UvLayout& layout) {
    std::set<int> tiles;
    for (const UvTriangle& t : layout.triangles) {
        double u0 = INFINITY, v0 = INFINITY, u1 = -INFINITY, v1 = -INFINITY;
        const UvCorners corners = layout.corners(t);
        for (const Uv& p : corners) {
            u0 = std::min(u0, p[0]);
            u1 = std::max(u1, p[0]);
            v0 = std::min(v0, p[1]);
            v1 = std::max(v1, p[1]);
        }
        // Only the tiles the bounding box reaches can hold the triangle; only those it overlaps do.
        const double lastRow = (kLastUdimTile - kFirstUdimTile) / 10;
        const auto cell = [](double x, double last) {
            return int(std::clamp(std::floor(x), 0.0, last));
        };
        const int firstU = cell(u0, 9.0), lastU = cell(u1, 9.0);
        const int firstV = cell(v0, lastRow), lastV = cell(v1, lastRow);
        for (int v = firstV; v <= lastV; ++v) {
            for (int u = firstU; u <= lastU; ++u) {
                const int tile = kFirstUdimTile + u + 10 * v;
                // Tiles already found skip the overlap test. Cells clamped onto the edge are only
                // candidates; sharesArea rejects those the triangle misses.
                if (!tiles.count(tile) && sharesArea(corners, udimTileRect(tile)))
                    tiles.insert(tile);
            }
        }
    }
    return {tiles.begin(), tiles.end()};
}
