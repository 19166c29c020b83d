// What the map writer module exports (map_writer_module.cpp) and the renderer looks up in it
// (map_writer.cpp): C functions, so that the two agree without sharing a C++ ABI.
#pragma once

#include <cstddef>

#define VANTREL_MAP_WRITER_EXPORT __attribute__((visibility("default")))

// Fills row `y` of the image, `width` x `channels` values of the image's type, at `out`.
typedef void (*VantrelMapRow)(void* context, int y, void* out);

extern "C" {
// 1, and the image library's name of the format, when a writer takes the extension of `path`.
typedef int (*VantrelMapFormat)(const char* path, char* format, std::size_t formatSize);
// Writes the image to `file` in the format `path`'s extension names, `bits` 8 or 16 (unsigned
// integers) or 32 (floats) per channel, row by row; 1, or 0 and why in `error`.
typedef int (*VantrelMapWrite)(const char* path, const char* file, int width, int height,
                               int channels, int bits, VantrelMapRow row, void* context,
                               char* error, std::size_t errorSize);
}
