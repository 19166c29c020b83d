// The renderer's command line: one table of options (command_line.cpp), each declared once with
// its help text; --help prints that table.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "camera_placement.h"
#include "png_preview.h"

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What `vantrel-render bake` asks for.
struct BakeRequest {
    bool requested = false;
    int width = 1024;  // texels
    int height = 1024;
    int padding = 8;  // texels
    bool udim = false;
    std::vector<int> tiles;  // empty: every tile that holds triangles
};

struct Options {
    std::string plugin;                      // empty: the plug-in built with this renderer
    std::optional<std::string> declaration;  // default: beside the plug-in, NAME.decl
    std::optional<std::string> mesh;         // empty: the built-in scene
    std::vector<std::pair<std::string, std::string>> settings;     // --set NAME=VALUE, in order
    std::vector<std::pair<std::string, std::string>> connections;  // --connect NAME=SHADER
    int width = 640;
    int height = 400;
    int samples = 16;
    int threads = 0;  // 0: one per core
    CameraRequest camera;
    bool ground = false;
    std::string exr = "out/vantrel.exr";
    std::string png = "out/vantrel.png";
    std::string pngField = "backDistance";
    std::optional<PreviewRange> pngRange;
    std::vector<std::string> channels;  // empty: all
    bool half = false;
    std::string compression = "rle";  // a name of kExrCompressions
    bool quiet = false;
    bool help = false;
    BakeRequest bake;
};

// Throws UsageError for an unknown option, a missing or malformed value.
Options parseCommandLine(int argc, const char* const* argv);

// What --help prints: the camera render's options, or with `bake` the bake's.
std::string usageText(bool bake = false);
