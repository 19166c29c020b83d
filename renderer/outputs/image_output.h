// The images of a frame: the EXR image with the channels asked for and the PNG picture of one
// result field, written side by side.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exr_output.h"
#include "png_preview.h"

struct ImageFiles {
    std::string exr;
    std::vector<OutputChannel> channels;
    ExrAttributes attributes;
    Imf::Compression compression = kExrCompression;
    std::string png;
    const DeclaredField* pngField;
    std::optional<PreviewRange> pngRange;
};

// Makes the folder a file is to be written in, and the folders above it.
void makeParentDirectory(const std::string& path);

// Writes both, with their folders; the PNG picture is made while OpenEXR compresses on `threads`
// threads, as the EXR image's line blocks seldom keep every thread busy. When either fails, the
// other is removed and the failure thrown (the EXR image's first). Returns what the picture's
// colour ramp spans (png_preview.h).
PreviewRange writeImages(const Frame& frame, const ImageFiles& files, int threads);
