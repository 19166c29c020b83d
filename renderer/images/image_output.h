// The images of a render: the EXR image with the channels asked for and the PNG picture of one
// result field. The two stand or go together: when either cannot be written, the other one just
// written is removed too (an earlier image of the same name stays, as whole_file.h keeps it).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "images/exr_output.h"
#include "images/png_preview.h"

struct ImageFiles {
    std::string exr;
    std::vector<OutputChannel> channels;
    ExrAttributes attributes;
    Imf::Compression compression = kExrCompression;
    std::string png;
    const DeclaredField* pngField;
    std::optional<PreviewRange> pngRange;
};

// Writes both, with their folders; the PNG picture is made while OpenEXR compresses on `threads`
// threads, as the EXR image's line blocks seldom keep every thread busy. Throws the failure (the
// EXR image's first) when either fails. Returns what the picture's colour ramp spans
// (png_preview.h).
PreviewRange writeImages(const Frame& frame, const ImageFiles& files, int threads);

// Runs `write`, which writes the second image of a pair whose first is already at `written`;
// when it throws, that first image is removed and the failure thrown again.
template <class Write>
auto writeSecondOfPair(const std::string& written, Write write) -> decltype(write()) {
    try {
        return write();
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(written, ignored);
        throw;
    }
}
