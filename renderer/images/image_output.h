// The whole images of a camera render: the EXR image with the channels asked for and the PNG
// picture of one result field, written at once, the picture while OpenEXR compresses.
#pragma once

#include <optional>
#include <vector>

#include "images/exr_output.h"
#include "images/png_preview.h"
#include "images/whole_file.h"

struct ImageFiles {
    std::vector<OutputChannel> channels;
    ExrAttributes attributes;
    Imf::Compression compression = kExrCompression;
    const DeclaredField* pngField;
    std::optional<PreviewRange> pngRange;
};

// Writes both into their files, which the caller names; the PNG picture is made while OpenEXR
// compresses on `threads` threads, as the EXR image's line blocks seldom keep every thread busy.
// Throws the failure (the EXR image's first) when either fails. Returns what the picture's colour
// ramp spans (png_preview.h).
PreviewRange writeImages(const Frame& frame, const ImageFiles& files, WholeFile& exr,
                         WholeFile& png, int threads);
