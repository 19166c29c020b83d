// The files a job writes: the EXR image of every channel asked for, the PNG picture of one result
// field, and maps (one field each, in any format the image library writes). Every default is
// declared here, once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosting/vantrel_shader.h"
#include "images/png_preview.h"
#include "maps/map_output.h"
#include "session/job_request.h"
#include "session/tile_sink.h"

struct OutputRequest {
    std::string exr;  // a UDIM bake's paths may hold <UDIM>, the tile's number
    std::string png;
    std::string pngField = kPreviewField;
    std::optional<PreviewRange> pngRange;  // default: 0 to the largest value
    std::vector<std::string> channels;     // of the EXR image; empty: all
    bool half = false;
    std::string compression = "rle";   // a name of kExrCompressions
    NamedValues maps;                  // FIELD=PATH, in order
    std::optional<MapRange> mapRange;  // default: each map's own (map_output.h)
    std::optional<int> mapDepth;       // 8 or 16; default: 16 where the format has it
    bool mapDither = false;            // integer maps dithered before rounding (map_output.h)

    // Where each kind of job writes by default.
    static OutputRequest forRender() { return withPaths("out/vantrel.exr", "out/vantrel.png"); }
    static OutputRequest forBake() { return withPaths("out/bake.exr", "out/bake.png"); }
    static OutputRequest withPaths(std::string exr, std::string png) {
        OutputRequest request;
        request.exr = std::move(exr);
        request.png = std::move(png);
        return request;
    }
};

// The files one image of a job writes: its EXR image, its PNG picture, and its maps in the order
// asked for.
struct ImageFilePaths {
    std::string exr, png;
    std::vector<std::string> maps;
};

// The paths of one image: a UDIM tile's with <UDIM> replaced by the tile's number, or without it
// the number before the extension (udim_tiles.h); a turntable frame's with the frame's number, of
// four digits, before the extension ("out/t.exr", frame 3: "out/t.0003.exr").
ImageFilePaths imageFilePaths(const OutputRequest& outputs, const JobImage& image);
