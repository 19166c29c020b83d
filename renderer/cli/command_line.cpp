#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/names.h"
#include "hosting/parameter_values.h"
#include "images/exr_output.h"
#include "scene/default_scene.h"
#include "sources/bake/udim_tiles.h"

namespace {

std::pair<std::string, std::string> nameAndValue(std::string_view option, std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        throw UsageError(std::string(option) + " expects NAME=VALUE, not '" + std::string(text) +
                         "'");
    }
    return {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

// LOW:HIGH, two finite numbers with LOW < HIGH.
std::pair<double, double> numberRange(std::string_view option, std::string_view text) {
    const std::size_t colon = text.find(':');
    double low, high;
    if (colon == std::string_view::npos || !parseNumber(text.substr(0, colon), low) ||
        !parseNumber(text.substr(colon + 1), high) || !(high > low) || !std::isfinite(high - low)) {
        throw UsageError(std::string(option) + " expects LOW:HIGH with LOW < HIGH, not '" +
                         std::string(text) + "'");
    }
    return {low, high};
}

Vec3 point(std::string_view option, std::string_view text) {
    const std::vector<std::string_view> parts = splitOn(text, ',');
    double v[3];
    if (parts.size() != 3 || !parseNumber(parts[0], v[0]) || !parseNumber(parts[1], v[1]) ||
        !parseNumber(parts[2], v[2]) || !isFinite({v[0], v[1], v[2]})) {
        throw UsageError(std::string(option) + " expects three finite numbers X,Y,Z, not '" +
                         std::string(text) + "'");
    }
    return {v[0], v[1], v[2]};
}

std::vector<std::string> nameList(std::string_view option, std::string_view text) {
    std::vector<std::string> names;
    for (std::string_view name : splitOn(text, ',')) {
        if (name.empty()) {
            throw UsageError(std::string(option) + " expects names separated by commas, not '" +
                             std::string(text) + "'");
        }
        names.emplace_back(name);
    }
    return names;
}

// A whole number in [low, high], said in the user's terms when it is not.
CLI::Validator wholeNumber(int low, int high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            int v = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
                v < low || v > high) {
                return "expects a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ", not '" + text + "'";
            }
            return {};
        },
        "");
}

// A number `accepts` takes, said in the user's terms (`what`) when it is not one.
template <class Accepts>
CLI::Validator numberThat(Accepts accepts, const char* what) {
    return CLI::Validator(
        [accepts, what](std::string& text) -> std::string {
            double v = 0.0;
            if (!parseNumber(text, v) || !accepts(v)) {
                return std::string("expects ") + what + ", not '" + text + "'";
            }
            return {};
        },
        "");
}

// What the two tables fill: the options both take (but the images' paths, whose defaults differ),
// and each mode's own. Each starts from the requests' defaults.
struct Requests {
    JobRequest common;
    RenderRequest render;
    BakeRequest bake;
};

std::string defaultOf(int v) {
    return "(default " + std::to_string(v) + ")";
}

// The raw text of the options that need more than CLI11's conversions.
struct RawOptions {
    std::vector<std::string> settings, connections;
    std::string cameraPosition, cameraTarget, cameraUp, pngRange, channels, resolution, tiles;
    std::string exr, png;
    std::vector<std::string> maps;
    std::string mapRange, padding;
    std::optional<double> fov;
    std::string distribution;
};

// The one table of options, for the camera render or, with `bake`, for the bake subcommand: the
// options both take are declared once, here, and given to both.
void declareOptions(CLI::App& app, Requests& s, RawOptions& raw, bool bake) {
    const JobRequest& defaults = s.common;
    const ImageRequest& images = bake ? s.bake.images : s.render.images;  // the mode's defaults
    if (bake) {
        app.footer(
            "Sample positions spread over each texel of the mesh's first texture-coordinate set\n"
            "become surface points of the triangle under them (the first in file order where\n"
            "triangles overlap), the plug-in shades each with the surface's own normal (with\n"
            "--spread, a direction of a cone round it; with --high, at the point of the other\n"
            "model the sample projects to), and the samples of a texel are averaged into every\n"
            "result field of a tiled OpenEXR image, with a PNG picture of one of them; coverage\n"
            "is the fraction of a texel's samples shaded. The top row of an image is v = 1. The\n"
            "bake shades with " +
            rendererDefaultsText() +
            " before any --set,\n"
            "so that backDistance is the thickness along the inward normal. Exit code 2: a\n"
            "malformed command line; 1: input that cannot be used.");
    } else {
        app.description(
            "Renders a scene with the vantrel shader on every surface: each camera sample that\n"
            "hits something is shaded by the plug-in, the samples of a pixel are averaged, and\n"
            "every result field goes into an OpenEXR image, with a PNG picture of one of them.\n"
            "'vantrel-render bake --help' shows how to bake the shader into a mesh's textures.\n");
        app.footer(
            "Every scene is rendered with " + rendererDefaultsText() +
            "\n"
            "before any --set: each camera hit is probed inward, from just inside the surface,\n"
            "and the geometric results come out in world space; backDistance is then the\n"
            "thickness along the inward normal. Exit code 2: a malformed command line; 1: input\n"
            "that cannot be used.");
    }
    app.get_formatter()->column_width(28);
    // An option given again overrides the earlier value, so that a script's defaults can be
    // followed by the user's own arguments.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.get_formatter()->label("OPTIONS", "options");
    app.set_help_flag("-h,--help", "this text");
    app.add_option("--plugin", s.common.shader.plugin,
                   "the plug-in to load (default: the one built with this renderer)")
        ->type_name("PATH");
    app.add_option("--declaration", s.common.shader.declaration,
                   "the shader's declaration (default: beside the plug-in, vantrel.decl)")
        ->type_name("PATH");
    if (bake) {
        app.add_option("--mesh,--obj", s.bake.mesh,
                       "the mesh file to bake (any format assimp reads), with texture\n"
                       "coordinates; its meshes are placed where the file places them")
            ->type_name("FILE")
            ->required();
        app.add_option("--resolution", raw.resolution,
                       "texels of each image, N for N x N or WxH " + defaultOf(s.bake.width))
            ->type_name("N|WxH");
        app.add_option("--padding", raw.padding,
                       "fill this many texels round the covered ones with the values of the\n"
                       "nearest covered texel, never across islands' edges; all: every texel\n"
                       "of the image " +
                           defaultOf(s.bake.padding))
            ->type_name("PX|all");
        auto* udim = app.add_flag("--udim", s.bake.udim,
                                  "bake each UDIM tile (1001 + floor(u) + 10 floor(v)) into files\n"
                                  "of its own, the tile number before the extension");
        app.add_option("--tiles", raw.tiles,
                       "with --udim, bake only these tiles, e.g. 1001,1003-1005 (default:\n"
                       "every tile that holds triangles)")
            ->type_name("LIST")
            ->needs(udim);
        app.add_flag("--list-tiles", s.bake.listTiles,
                     "with --udim, print the tiles the bake would bake, one a line, and write\n"
                     "nothing (what a farm hands out)")
            ->needs(udim);
        auto* high = app.add_option("--high", s.bake.high,
                                    "bake this mesh file (the detailed model) into the texture\n"
                                    "space of --mesh: each sample of --mesh is projected onto it\n"
                                    "along --mesh's normal, and the plug-in shades it there")
                         ->type_name("FILE");
        const std::string fraction = messageNumber(100.0 * BakeRequest::kProjectionFraction);
        const CLI::Validator finiteDistance =
            numberThat([](double v) { return v >= 0.0 && std::isfinite(v); },
                       "a finite distance of 0 or more");
        app.add_option("--front", s.bake.front,
                       "with --high, look for it this far outward from --mesh (default " +
                           fraction + "% of\nthe diameter of --mesh's bounding sphere)")
            ->type_name("D")
            ->needs(high)
            ->check(finiteDistance);
        app.add_option("--rear", s.bake.rear,
                       "with --high, look for it this far inward (default " + fraction +
                           "% as\n"
                           "for --front); with --cage, this far beyond --mesh")
            ->type_name("D")
            ->needs(high)
            ->check(finiteDistance);
        app.add_option("--cage", s.bake.cage,
                       "with --high, project along the ray from this mesh (--mesh pushed\n"
                       "outward, its triangles in the same order) through --mesh instead")
            ->type_name("FILE")
            ->needs(high);
    } else {
        app.add_option("--mesh,--obj", s.render.mesh,
                       "render the model in this mesh file (any format assimp reads: OBJ, PLY,\n"
                       "STL, OFF, glTF 2, FBX, Collada, ...) where the file places it, instead\n"
                       "of the built-in sphere, slab and torus")
            ->type_name("FILE");
        app.add_flag("--ground", s.render.ground,
                     "put a ground plane under the model, touching its lowest point");
        app.add_flag("--check", s.render.checkOnly,
                     "check the options, the plug-in and the model, and render and write\n"
                     "nothing (what a farm does before it submits)");
    }
    app.add_option("--set", raw.settings,
                   "set a shader parameter by its declared name; booleans true/false,\n"
                   "on/off, yes/no or 1/0, vectors X,Y,Z, colours R,G,B[,A]")
        ->type_name("NAME=VALUE");
    app.add_option("--connect", raw.connections,
                   "connect a parameter to a built-in shader, evaluated at every read:\n"
                   "  gradient:AXIS:C0:C1:V0:V1  V0 at world coordinate AXIS = C0, V1 at C1\n"
                   "  checker:SIZE:V0:V1         3D checkerboard of cubes of edge SIZE")
        ->type_name("NAME=SHADER");
    if (!bake) {
        app.add_option("--width", s.render.width,
                       "image width in pixels " + defaultOf(s.render.width))
            ->type_name("N")
            ->check(wholeNumber(1, 65536));
        app.add_option("--height", s.render.height,
                       "image height in pixels " + defaultOf(s.render.height))
            ->type_name("N")
            ->check(wholeNumber(1, 65536));
        app.add_option("--camera-position", raw.cameraPosition,
                       "where the camera stands (default: the scene's own view; for a model,\n"
                       "in front, above and to the right, far enough to see all of it)")
            ->type_name("X,Y,Z");
        app.add_option("--camera-target", raw.cameraTarget,
                       "the point the camera looks at (default: the scene's own; a model's\n"
                       "centre)")
            ->type_name("X,Y,Z");
        const Vec3 up = s.render.camera.up;
        app.add_option("--camera-up", raw.cameraUp,
                       "the direction that is up in the picture (default " + messageNumber(up.x) +
                           "," + messageNumber(up.y) + "," + messageNumber(up.z) + ")")
            ->type_name("X,Y,Z");
        app.add_option("--fov", raw.fov,
                       "vertical field of view (default " + messageNumber(kModelFovDegrees) +
                           "; built-in scene " + messageNumber(default_scene::kCameraFovDegrees) +
                           ")")
            ->type_name("DEGREES")
            ->check(numberThat([](double v) { return v > 0.0 && v < 180.0; },
                               "an angle above 0 and below 180 degrees"));
        app.add_option("--turntable", s.render.camera.turntableDegrees,
                       "turn the camera about the vertical axis through its target")
            ->type_name("DEGREES")
            ->check(
                numberThat([](double v) { return v > -1e6 && v < 1e6; }, "a number of degrees"));
    }
    app.add_option("--samples", s.common.samples,
                   std::string(bake ? "sample positions per texel" : "camera samples per pixel") +
                       ", spread evenly over it " + defaultOf(defaults.samples))
        ->type_name("N")
        ->check(wholeNumber(1, 1024));
    app.add_option("--spread", s.common.spread.degrees,
                   "probe each sample along its own direction of a cone round the normal\n"
                   "of this full opening angle, 0 to 180 (default " +
                       messageNumber(defaults.spread.degrees) + ": along the normal)")
        ->type_name("DEGREES")
        ->check(numberThat([](double v) { return v >= 0.0 && v <= 180.0; },
                           "an angle from 0 to 180 degrees"));
    app.add_option("--distribution", raw.distribution,
                   "the directions of the cone: uniform in solid angle, or cosine-weighted\n"
                   "towards its axis (default " +
                       std::string(distributionName(defaults.spread.distribution)) + ")")
        ->type_name("uniform|cosine")
        ->check(CLI::IsMember({distributionName(ConeDistribution::kUniform),
                               distributionName(ConeDistribution::kCosine)})
                    .description(""));
    app.add_option("--threads", s.common.threads, "render threads (default: one per core)")
        ->type_name("N")
        ->check(wholeNumber(0, 1024));
    app.add_option("--exr", raw.exr, "the EXR image (default " + images.exr + ")")
        ->type_name("PATH");
    app.add_option("--channels", raw.channels,
                   "write only these channels to the EXR image, separated by commas: result\n"
                   "fields (all their channels), channel names such as hitNormal.X, and\n"
                   "position, objectId, coverage (default: all)")
        ->type_name("LIST");
    std::vector<std::string> compressions;
    for (const ExrCompression& c : kExrCompressions) compressions.push_back(c.name);
    std::string compressionList;
    for (std::size_t c = 0; c < compressions.size(); ++c)
        compressionList += (c == 0                         ? ""
                            : c + 1 == compressions.size() ? " or "
                                                           : ", ") +
                           compressions[c];
    app.add_option("--compression", s.common.images.compression,
                   "the EXR image's lossless compression: " + compressionList + "\n(default " +
                       defaults.images.compression +
                       ": quick to write; zip: half the size, slower)")
        ->type_name("NAME")
        ->check(CLI::IsMember(compressions).description(""));
    app.add_flag("--half", s.common.images.half,
                 "write colours, booleans, unit normals and derivatives and coverage as\n"
                 "16-bit floats; distances, points and objectId stay 32-bit");
    app.add_option(
           "--png", raw.png,
           std::string(bake ? "the PNG picture, at most 1024 pixels across" : "the PNG picture") +
               " (default " + images.png + ")")
        ->type_name("PATH");
    app.add_option("--png-field", s.common.images.pngField,
                   "the result field the PNG shows (default " + defaults.images.pngField + ")")
        ->type_name("NAME");
    app.add_option("--png-range", raw.pngRange,
                   "values mapped onto the PNG's colour ramp (default 0 to the largest)")
        ->type_name("LOW:HIGH");
    app.add_option("--map", raw.maps,
                   "write one result field (or channel, or coverage) into an image of its\n"
                   "own, in the format the extension names: .png, .tif, .tga, .exr, ...;\n"
                   "grey for a scalar, RGB for a vector, RGBA for a colour" +
                       std::string(bake ? "; <UDIM> in PATH\nis the tile number" : ""))
        ->type_name("FIELD=PATH");
    app.add_option("--map-range", raw.mapRange,
                   "values mapped onto 0 to the largest value of the maps' integer formats,\n"
                   "clamped (default 0 to the map's largest value); unit vectors always take\n"
                   "0.5 + 0.5 v, colours and coverage 0 to 1; float formats hold the values")
        ->type_name("LOW:HIGH");
    app.add_option("--map-depth", s.common.images.mapDepth,
                   "bits per channel of the maps' integer formats (default 16 where the format\n"
                   "has it, PNG and TIFF; else 8)")
        ->type_name("8|16")
        ->check(CLI::IsMember({8, 16}).description(""));
    app.add_flag("--quiet", s.common.quiet, "no progress bar and no summary");
}

constexpr const char* kBakeSummary =
    "bake the shader into texture maps of a mesh ('vantrel-render bake --help')";

// N or WxH, each from 1 to 65536.
void readResolution(const std::string& text, BakeRequest& bake) {
    const std::size_t x = text.find('x');
    int w = 0, h = 0;
    const auto whole = [](std::string_view t, int& v) {
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
        return !t.empty() && error == std::errc{} && end == t.data() + t.size() && v >= 1 &&
               v <= 65536;
    };
    const std::string_view all = text;
    const bool ok = x == std::string::npos
                        ? whole(all, w) && (h = w, true)
                        : whole(all.substr(0, x), w) && whole(all.substr(x + 1), h);
    if (!ok) {
        throw UsageError("--resolution expects N or WxH, whole numbers from 1 to 65536, not '" +
                         text + "'");
    }
    bake.width = w;
    bake.height = h;
}

// Every file a job writes has a path of its own, and only a UDIM bake's paths may name the tile.
void checkOutputPaths(const ImageRequest& images, bool udim) {
    std::vector<std::pair<std::string, std::string>> outputs = {{"--exr", images.exr},
                                                                {"--png", images.png}};
    for (const auto& [what, path] : images.maps) outputs.push_back({"--map " + what, path});
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [option, path] = outputs[i];
        if (!udim && path.find(kUdimPlaceholder) != std::string::npos) {
            throw UsageError(option + "=" + path + ": " + kUdimPlaceholder +
                             " stands for the tile of a bake with --udim");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (outputs[j].second == path) {
                throw UsageError(outputs[j].first + " and " + option + " name the same file '" +
                                 path + "'");
            }
        }
    }
}

// A whole number of texels from 0 to 64, or all.
void readPadding(const std::string& text, BakeRequest& bake) {
    if (text == "all") {
        bake.padding = BakeSettings::kPaddingAll;
        return;
    }
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || v < 0 ||
        v > 64) {
        throw UsageError("--padding expects a whole number from 0 to 64 or all, not '" + text +
                         "'");
    }
    bake.padding = v;
}

// The command line's two tables: the camera render's, and the bake subcommand's.
struct Tables {
    CLI::App app{"", "vantrel-render"};
    CLI::App* bake;
    Tables(Requests& s, RawOptions& raw) {
        declareOptions(app, s, raw, false);
        bake = app.add_subcommand("bake", kBakeSummary);
        declareOptions(*bake, s, raw, true);
    }
};

// The mode's request with the options both tables take; the images' paths, where not given, are the
// mode's own defaults.
template <class Request>
Request withCommonOptions(Request request, JobRequest common, bool exrGiven, bool pngGiven) {
    if (!exrGiven) common.images.exr = request.images.exr;
    if (!pngGiven) common.images.png = request.images.png;
    static_cast<JobRequest&>(request) = std::move(common);
    return request;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    Requests s;
    RawOptions raw;
    Tables tables(s, raw);
    CLI::App& app = tables.app;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        CommandLine help;
        help.help = true;
        if (tables.bake->parsed()) help.job = BakeRequest{};
        return help;
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    const bool baking = tables.bake->parsed();
    if (baking) {
        CLI::App& bake = *tables.bake;
        // An option of the camera render given before `bake` would be taken and then ignored.
        for (const CLI::Option* option : app.get_options()) {
            if (option->count() > 0 && bake.get_option_no_throw(option->get_name()) == nullptr) {
                throw UsageError(option->get_name() +
                                 " is an option of the camera render, not of 'bake'");
            }
        }
        if (bake.count("--resolution")) readResolution(raw.resolution, s.bake);
        if (bake.count("--padding")) readPadding(raw.padding, s.bake);
        if (bake.count("--tiles")) {
            try {
                s.bake.tiles = parseUdimTileList(raw.tiles);
            } catch (const std::invalid_argument& e) {
                throw UsageError(std::string("--tiles: ") + e.what());
            }
        }
    }
    JobRequest& common = s.common;
    for (const std::string& text : raw.settings)
        common.shader.settings.push_back(nameAndValue("--set", text));
    for (const std::string& text : raw.connections)
        common.shader.connections.push_back(nameAndValue("--connect", text));
    CameraRequest& camera = s.render.camera;
    if (app.count("--camera-position"))
        camera.position = point("--camera-position", raw.cameraPosition);
    if (app.count("--camera-target")) camera.target = point("--camera-target", raw.cameraTarget);
    if (app.count("--camera-up")) camera.up = point("--camera-up", raw.cameraUp);
    if (raw.fov) camera.verticalFovDegrees = raw.fov;
    // Options that both tables have: the one given last on the command line holds the value.
    const auto given = [&](const char* name) {
        return app.count(name) > 0 || tables.bake->count(name) > 0;
    };
    if (given("--png-range")) {
        const auto [low, high] = numberRange("--png-range", raw.pngRange);
        common.images.pngRange = PreviewRange{low, high};
    }
    if (given("--map-range")) {
        const auto [low, high] = numberRange("--map-range", raw.mapRange);
        common.images.mapRange = MapRange{low, high};
    }
    for (const std::string& text : raw.maps)
        common.images.maps.push_back(nameAndValue("--map", text));
    if (given("--distribution")) {
        common.spread.distribution = raw.distribution == distributionName(ConeDistribution::kCosine)
                                         ? ConeDistribution::kCosine
                                         : ConeDistribution::kUniform;
    }
    if (given("--channels")) common.images.channels = nameList("--channels", raw.channels);
    common.images.exr = raw.exr;
    common.images.png = raw.png;
    const bool exr = given("--exr"), png = given("--png");
    if (baking) {
        BakeRequest request = withCommonOptions(std::move(s.bake), std::move(common), exr, png);
        checkOutputPaths(request.images, request.udim);
        return {std::move(request), false};
    }
    RenderRequest request = withCommonOptions(std::move(s.render), std::move(common), exr, png);
    checkOutputPaths(request.images, false);
    return {std::move(request), false};
}

std::string usageText(bool bake) {
    Requests s;
    RawOptions raw;
    Tables tables(s, raw);
    return bake ? tables.bake->help() : tables.app.help();
}
