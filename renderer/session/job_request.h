// A job as every front end asks for it (the command line, the Python module, the benchmarks and
// the tests): what is shaded, with which plug-in and settings, and how it is sampled. Every default
// is declared here, once; the command line's help quotes them from here.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "scene/camera_placement.h"
#include "scene/part_names.h"
#include "scene/scene.h"
#include "sources/bake/texel_baker.h"
#include "sources/probe_cone.h"

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// "uniform" or "cosine", as the command line says it.
const char* distributionName(ConeDistribution distribution);

// The plug-in, its declaration and what is set on its shader.
struct ShaderRequest {
    std::string plugin;                      // empty: the plug-in that belongs with this renderer
    std::optional<std::string> declaration;  // default: beside the plug-in, NAME.decl
    NamedValues settings;                    // NAME=VALUE, in order
    NamedValues connections;                 // NAME=SHADER (a built-in shader), in order

    // The plug-in named, or the one that belongs with this renderer (plugin_location.h).
    std::string pluginPath() const;
    // The declaration named, or the one beside the plug-in.
    std::string declarationPath() const;
};

// A model: a mesh file read through assimp, or objects given in memory (by the Python module).
struct ModelRequest {
    std::string file;                                 // read when `objects` holds none
    std::optional<std::vector<SceneObject>> objects;  // given
    std::string name;                                 // how messages name given objects

    // The file, or the name given objects go by.
    const std::string& label() const { return objects ? name : file; }
};

// What both kinds of job take.
struct JobSettings {
    ShaderRequest shader;
    int samples = 16;  // per pixel or texel
    ProbeSpread spread;
    int threads = 0;  // 0: one per core
    // What the plug-in's rays can hit from the point shaded (part_names.h): every mesh of the
    // model shaded, its own mesh, or its name group's meshes.
    RaysSee raysSee = RaysSee::kAll;

    // The render threads asked for: one per core by default.
    int renderThreads() const;
};

struct RenderRequest : JobSettings {
    std::optional<ModelRequest> model;  // none: the built-in scene
    bool ground = false;
    int width = 640;
    int height = 400;
    CameraRequest camera;
    // A turntable: `frames` images, frame k (from 1) with the camera turned by (k - 1) / frames of
    // a full turn more than `camera` says; 0: one image. `frameList`: only these frames (empty:
    // all).
    int frames = 0;
    std::vector<int> frameList;
};

struct BakeRequest : JobSettings {
    ModelRequest mesh;  // its texture space is baked
    int width = 1024;   // texels
    int height = 1024;
    int padding = 8;  // texels, or kPaddingAll: every texel of the image
    bool udim = false;
    std::vector<int> tiles;  // empty: every tile that holds triangles
    // A bake onto another model: `mesh` gives the texture space, `high` the surface shaded.
    std::optional<ModelRequest> high;
    std::optional<ModelRequest> cage;  // `mesh` pushed outward, triangle for triangle
    // How far HIGH is looked for outward and inward; default: this fraction of the diameter of
    // `mesh`'s bounding sphere.
    std::optional<double> front, rear;
    static constexpr double kProjectionFraction = 0.01;
    // Each mesh of `mesh` projected onto the meshes of `high` (and through those of `cage`) of its
    // base name alone (part_matching.h).
    bool matchNames = false;
    int uvSet = 0;  // the texture-coordinate set baked into, from 0
};

using JobRequest = std::variant<RenderRequest, BakeRequest>;

// ", spread 90 degrees uniform" for summaries and progress bars; empty without a spread.
std::string spreadText(const ProbeSpread& spread);
