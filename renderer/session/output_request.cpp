/*
 * Derives the paths one image writes from the request. A UDIM tile's number, or else a turntable
 * frame's number, is put into the EXR path, the PNG path and every map path alike.
 */
#include "session/output_request.h"

#include <cstdio>
#include <filesystem>

#include "sources/bake/udim_tiles.h"

namespace {

// extension() takes only the last dot's part, so "a.b.exr" at frame 3 gives "a.b.0003.exr". A path
// with no extension just gets the number: "out/t" becomes "out/t.0012". %04d pads to four digits
// but widens for larger frames.
std::string framePath(const std::string& path, int frame) {
    std::filesystem::path p(path);
    const std::string extension = p.extension().string();
    p.replace_extension();
    char number[16];
    std::snprintf(number, sizeof number, ".%04d", frame);
    return p.string() + number + extension;
}

}  // namespace

ImageFilePaths imageFilePaths(const OutputRequest& outputs, const JobImage& image) {
    const auto named = [&](const std::string& path) {
        // A tile takes precedence over a frame. When both are 0, as in a still render, the path is
        // returned unchanged.
        if (image.tile != 0) return udimTilePath(path, image.tile);
        if (image.frame != 0) return framePath(path, image.frame);
        return path;
    };
    ImageFilePaths paths{named(outputs.exr), named(outputs.png), {}};
    for (const auto& [what, path] : outputs.maps) paths.maps.push_back(named(path));
    return paths;
}
