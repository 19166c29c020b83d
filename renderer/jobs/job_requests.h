// What the command line asks the renderer to do, as the jobs take it: a camera render or a bake.
// Every default is declared here, once; the help text quotes them from here.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosting/vantrel_shader.h"
#include "images/png_preview.h"
#include "maps/map_output.h"
#include "scene/camera_placement.h"
#include "sources/bake/texel_baker.h"
#include "sources/probe_cone.h"

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// "uniform" or "cosine", as the command line says it.
const char* distributionName(ConeDistribution distribution);

// The plug-in, its declaration and what is set on its shader.
struct ShaderRequest {
    std::string plugin;                      // empty: the plug-in built with this renderer
    std::optional<std::string> declaration;  // default: beside the plug-in, NAME.decl
    NamedValues settings;                    // --set NAME=VALUE, in order
    NamedValues connections;                 // --connect NAME=SHADER, in order

    // The plug-in named, or the one that belongs to this renderer (plugin_location.h).
    std::string pluginPath() const;
    // The declaration named, or the one beside the plug-in.
    std::string declarationPath() const;
};

// The images a job writes: the EXR image and the PNG picture of one result field.
struct ImageRequest {
    std::string exr;
    std::string png;
    std::string pngField = kPreviewField;
    std::optional<PreviewRange> pngRange;  // default: 0 to the largest value
    std::vector<std::string> channels;     // empty: all
    bool half = false;
    std::string compression = "rle";   // a name of kExrCompressions
    NamedValues maps;                  // --map FIELD=PATH, in order
    std::optional<MapRange> mapRange;  // default: each map's own (map_output.h)
    std::optional<int> mapDepth;       // 8 or 16; default: 16 where the format has it
};

// What both jobs take.
struct JobRequest {
    ShaderRequest shader;
    ImageRequest images;
    int samples = 16;  // per pixel or texel
    ProbeSpread spread;
    int threads = 0;  // 0: one per core
    bool quiet = false;

    // The render threads asked for: one per core by default.
    int renderThreads() const;
};

struct RenderRequest : JobRequest {
    RenderRequest() {
        images.exr = "out/vantrel.exr";
        images.png = "out/vantrel.png";
    }
    std::optional<std::string> mesh;  // none: the built-in scene
    bool ground = false;
    int width = 640;
    int height = 400;
    CameraRequest camera;
    bool checkOnly = false;  // check the options, the plug-in and the model; render nothing
};

struct BakeRequest : JobRequest {
    BakeRequest() {
        images.exr = "out/bake.exr";
        images.png = "out/bake.png";
    }
    std::string mesh;
    int width = 1024;  // texels
    int height = 1024;
    int padding = 8;  // texels, or BakeSettings::kPaddingAll: every texel of the image
    bool udim = false;
    std::vector<int> tiles;  // empty: every tile that holds triangles
    bool listTiles = false;  // print the tiles it would bake, one a line, and bake nothing
    // A bake onto another mesh: `mesh` gives the texture space, `high` the surface shaded.
    std::optional<std::string> high;
    std::optional<std::string> cage;  // `mesh` pushed outward, triangle for triangle
    // How far HIGH is looked for outward and inward; default: this fraction of the diameter of
    // `mesh`'s bounding sphere.
    std::optional<double> front, rear;
    static constexpr double kProjectionFraction = 0.01;
};
