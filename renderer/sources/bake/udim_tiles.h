// UDIM tiles: texture space cut into unit squares numbered 1001 + floor(u) + 10 floor(v), ten
// across, each baked into files of its own.
#pragma once

#include <string>
#include <vector>

#include "sources/bake/uv_layout.h"

constexpr int kFirstUdimTile = 1001;
constexpr int kLastUdimTile = 9999;

// The tile that holds the point (u, v); 0 when u is outside [0, 10) or v below 0.
int udimTileAt(double u, double v);
// The square of texture space tile `tile` covers.
UvRect udimTileRect(int tile);

// Reads a tile list such as "1001,1003-1005": tile numbers and inclusive ranges, comma-separated.
// Gives the tiles in increasing order, each once; throws std::invalid_argument naming what is
// wrong.
std::vector<int> parseUdimTileList(const std::string& text);

// What a path holds where a tile's number goes.
inline constexpr const char* kUdimPlaceholder = "<UDIM>";

// The file of one tile: <UDIM> replaced by the tile number wherever it stands
// ("maps/thick.<UDIM>.png", 1002 gives "maps/thick.1002.png"), or without it the tile number
// before the extension ("out/thick.exr" gives "out/thick.1002.exr").
std::string udimTilePath(const std::string& path, int tile);

// The tiles that some triangle of the layout overlaps, in increasing order.
std::vector<int> udimTilesWithTriangles(const UvLayout& layout);
