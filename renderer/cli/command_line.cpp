/*
 * Parses the renderer's command line with CLI11 into a CommandLine holding either a camera render
 * or a bake. Two option tables, the main one and its bake subcommand, are declared over one
 * Commands value, and every option's callback converts its text straight into a field there,
 * throwing a ValidationError worded in the user's terms. After parsing, the rules between options
 * are checked, the settings both modes share are copied into the chosen command, and output paths
 * are checked; any parse failure becomes a UsageError. The Commands value must outlive the tables,
 * since their callbacks hold references into it.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

#include "base/names.h"
#include "base/text_values.h"
#include "hosting/vantrel_shader.h"
#include "images/exr_output.h"
#include "scene/default_scene.h"
#include "scene/part_names.h"
#include "scene/uv_sets.h"
#include "sources/bake/udim_tiles.h"

namespace {

// The one way a malformed value is told: "--samples: expects a whole number from 1 to 1024, not
// '0'". What it expects is said in the user's terms.
CLI::ValidationError malformed(const std::string& option, const std::string& expected,
                               std::string_view text) {
    // ValidationError carries the option's name beside this text; it is a CLI11 ParseError, so
    // parseCommandLine turns it into a UsageError.
    return CLI::ValidationError(option,
                                "expects " + expected + ", not '" + std::string(text) + "'");
}

// Each reads one value of an option, or throws malformed() saying what it expects.
using Read = std::function<void(const std::string& text)>;

// An option whose every value `read` converts into its place where the option is declared. With
// `many`, it takes any number of values, each occurrence adding its own, in order.
CLI::Option* option(CLI::App& app, const std::string& names, const std::string& typeName, Read read,
                    const std::string& help, bool many = false) {
    // CLI11 hands the callback the option's values as text; each goes through read in order, so a
    // single-valued target ends with the last one. Bad text is reported by read throwing, which is
    // why the callback itself always answers true.
    CLI::Option* o = app.add_option(
        names,
        [read](const CLI::results_t& values) {
            for (const std::string& text : values) read(text);
            return true;
        },
        help);
    o->type_name(typeName);
    // The tables set TakeLast as every option's default before declaring them; a many option
    // overrides it with TakeAll and no upper count, so '--set a=1 --set b=2' and '--set a=1 b=2'
    // both deliver both pairs.
    if (many) {
        o->expected(1, CLI::detail::expected_max_vector_size)
            ->allow_extra_args(true)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    return o;
}

// std::from_chars takes no leading plus or space and must consume the whole text; an int out of
// range fails as an error, and the bounds are checked after. '12x' stops before x and fails; '0'
// with low 1 fails.
bool wholeNumber(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size() &&
           value >= low && value <= high;
}

// A whole number from `low` to `high` into `target`.
Read whole(const std::string& name, int low, int high, int& target) {
    // Copies the name and bounds into the reader but holds target by reference, so target must
    // outlive the table; every caller passes a field of Commands.
    return [=, &target](const std::string& text) {
        if (!wholeNumber(text, low, high, target)) {
            throw malformed(
                name, "a whole number from " + std::to_string(low) + " to " + std::to_string(high),
                text);
        }
    };
}

// A number `accepts` takes, which `expected` names, into `target`.
template <class Target>
Read number(const std::string& name, std::function<bool(double)> accepts,
            const std::string& expected, Target& target) {
    // parseNumber lets nan and inf through, so accepts alone decides them: the --fov test 0 < v <
    // 180 is false for nan and so refuses it. The double is then converted on assignment to
    // Target.
    return [=, &target](const std::string& text) {
        double v = 0.0;
        if (!parseNumber(text, v) || !accepts(v)) throw malformed(name, expected, text);
        target = v;
    };
}

// One of `names`, as `choose` turns it into the target.
Read oneOf(const std::string& name, std::vector<std::string> names,
           std::function<void(std::size_t)> choose) {
    // Matches the whole text exactly, case included, and passes choose the index of the match in
    // names; the names are copied in, so a caller's local list may end before parsing.
    return [=](const std::string& text) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (text == names[i]) return choose(i);
        }
        throw malformed(name, alternatives(names), text);
    };
}

// NAME=VALUE, appended to `target`.
Read nameAndValue(const std::string& name, const std::string& form, NamedValues& target) {
    // Splits at the first '=': 'a=b=c' gives name a and value b=c, 'a=' gives an empty value, and
    // '=x' or text without '=' is refused. Each value appends, so repeats are kept in order.
    return [=, &target](const std::string& text) {
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0) throw malformed(name, form, text);
        target.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    };
}

// LOW:HIGH, two finite numbers with LOW < HIGH.
template <class Range>
Read range(const std::string& name, std::optional<Range>& target) {
    // Splits at the first colon, so '1:2:3' fails on '2:3'. high > low is false for nan and for
    // '1:1'; the finite difference refuses inf, and also ends too far apart to subtract, such as
    // -1e308:1e308, whose difference overflows to inf.
    return [=, &target](const std::string& text) {
        const std::size_t colon = text.find(':');
        double low, high;
        if (colon == std::string::npos || !parseNumber(text.substr(0, colon), low) ||
            !parseNumber(text.substr(colon + 1), high) || !(high > low) ||
            !std::isfinite(high - low)) {
            throw malformed(name, "LOW:HIGH with LOW < HIGH", text);
        }
        target = Range{low, high};
    };
}

// X,Y,Z, three finite numbers.
template <class Target>
Read point(const std::string& name, Target& target) {
    return [=, &target](const std::string& text) {
        // splitOn keeps empty pieces, so '1,,2' has three parts and fails on the empty one, and
        // '1,2,3,4' fails on its count; each coordinate must also be finite.
        const std::vector<std::string_view> parts = splitOn(text, ',');
        double v[3];
        if (parts.size() != 3 || !parseNumber(parts[0], v[0]) || !parseNumber(parts[1], v[1]) ||
            !parseNumber(parts[2], v[2]) || !isFinite({v[0], v[1], v[2]})) {
            throw malformed(name, "three finite numbers X,Y,Z", text);
        }
        target = Vec3{v[0], v[1], v[2]};
    };
}

// Help text for a whole default, such as '(default 1)'.
std::string defaultOf(int v) {
    return "(default " + std::to_string(v) + ")";
}

// What the tables fill: the options both modes take, into `shared` and the command line's own
// fields, and each mode's own into its command. Each starts from the requests' defaults.
struct Commands {
    // Settings both modes take; both tables bind their shared options to these same fields, and
    // only the mode parsed copies them into its command.
    JobSettings shared;
    OutputRequest sharedOutputs;  // the images' paths stay empty: each mode has its own default
    // Left empty unless given, so that withSharedOptions can fall back to the chosen mode's own
    // default path.
    std::optional<std::string> exr, png;
    // Options that only mean something with another one: checked once both tables have run.
    bool spreadGiven = false, distributionGiven = false, mapRangeGiven = false,
         mapDepthGiven = false;
    // Filled directly by --quiet, --summary and --list-outputs and moved out whole into the
    // result.
    CommandLine line;
    // Both commands are declared and start from their defaults, but only one is returned.
    RenderCommand render;
    BakeCommand bake;
};

// The options both modes take that say what is hosted: the plug-in, its declaration, and what is
// set on its shader.
void declareHostedOptions(CLI::App& app, Commands& c) {
    // Declared on both tables and bound to the same request, so the hosted options may be given
    // before or after bake.
    ShaderRequest& shader = c.shared.shader;
    option(
        app, "--plugin", "PATH", [&shader](const std::string& text) { shader.plugin = text; },
        "the plug-in to load (default: the one built with this renderer)");
    option(
        app, "--declaration", "PATH",
        [&shader](const std::string& text) { shader.declaration = text; },
        "the shader's declaration (default: beside the plug-in, vantrel.decl)");
    option(app, "--set", "NAME=VALUE", nameAndValue("--set", "NAME=VALUE", shader.settings),
           "set a shader parameter by its declared name; booleans true/false,\n"
           "on/off, yes/no or 1/0, vectors X,Y,Z, colours R,G,B[,A]",
           true);
    option(app, "--connect", "NAME=SHADER",
           nameAndValue("--connect", "NAME=SHADER", shader.connections),
           "connect a parameter to a built-in shader, evaluated at every read:\n"
           "  gradient:AXIS:C0:C1:V0:V1  V0 at world coordinate AXIS = C0, V1 at C1\n"
           "  checker:SIZE:V0:V1         3D checkerboard of cubes of edge SIZE",
           true);
}

// The camera render's own options.
void declareRenderOptions(CLI::App& app, RenderCommand& r) {
    RenderRequest& job = r.job;
    option(
        app, "--mesh,--obj", "FILE",
        [&job](const std::string& text) {
            job.model = ModelRequest{text, std::nullopt, {}};
        },
        "render the model in this mesh file (any format assimp reads: OBJ, PLY,\n"
        "STL, OFF, glTF 2, FBX, Collada, ...) where the file places it, instead\n"
        "of the built-in sphere, slab and torus");
    // A flag binds its bool directly; no reader is needed.
    app.add_flag("--ground", job.ground,
                 "put a ground plane under the model, touching its lowest point");
    app.add_flag("--check", r.checkOnly,
                 "check the options, the plug-in and the model, and render and write\n"
                 "nothing (what a farm does before it submits)");
    option(app, "--width", "N", whole("--width", 1, 65536, job.width),
           "image width in pixels " + defaultOf(job.width));
    option(app, "--height", "N", whole("--height", 1, 65536, job.height),
           "image height in pixels " + defaultOf(job.height));
    option(app, "--camera-position", "X,Y,Z", point("--camera-position", job.camera.position),
           "where the camera stands (default: the scene's own view; for a model,\n"
           "in front, above and to the right, far enough to see all of it)");
    option(app, "--camera-target", "X,Y,Z", point("--camera-target", job.camera.target),
           "the point the camera looks at (default: the scene's own; a model's\n"
           "centre)");
    // Copied only to write its default into the help text, which is built here before any value is
    // parsed.
    const Vec3 up = job.camera.up;
    option(app, "--camera-up", "X,Y,Z", point("--camera-up", job.camera.up),
           "the direction that is up in the picture (default " + messageNumber(up.x) + "," +
               messageNumber(up.y) + "," + messageNumber(up.z) + ")");
    // Both ends are open: 0 and 180 are refused, as is nan.
    option(app, "--fov", "DEGREES",
           number(
               "--fov", [](double v) { return v > 0.0 && v < 180.0; },
               "an angle above 0 and below 180 degrees", job.camera.verticalFovDegrees),
           "vertical field of view (default " + messageNumber(kModelFovDegrees) +
               "; built-in scene " + messageNumber(default_scene::kCameraFovDegrees) + ")");
    // The bounds refuse inf and nan, which parseNumber would take.
    option(app, "--turntable", "DEGREES",
           number(
               "--turntable", [](double v) { return v > -1e6 && v < 1e6; }, "a number of degrees",
               job.camera.turntableDegrees),
           "turn the camera about the vertical axis through its target");
    // Kept so that --frame can require it.
    CLI::Option* frames =
        option(app, "--frames", "N", whole("--frames", 1, 9999, job.frames),
               "render a turntable of N frames, frame k turned (k - 1) / N of a full\n"
               "turn further; each frame's files take its number, out/vantrel.0001.exr");
    option(
        app, "--frame", "K",
        [&job](const std::string& text) {
            int k = 0;
            if (!wholeNumber(text, 1, 9999, k)) {
                throw malformed("--frame", "a whole number from 1 to 9999", text);
            }
            // Replaces the list with the single frame K; needs makes CLI11 refuse --frame without
            // --frames.
            job.frameList = {k};
        },
        "with --frames, render only frame K (what a farm hands out)")
        ->needs(frames);
}

// The bake's own options.
void declareBakeOptions(CLI::App& app, BakeCommand& b) {
    BakeRequest& job = b.job;
    // required makes a bake without --mesh a parse error, reported as a UsageError.
    option(
        app, "--mesh,--obj", "FILE", [&job](const std::string& text) { job.mesh.file = text; },
        "the mesh file to bake (any format assimp reads), with texture\n"
        "coordinates; its meshes are placed where the file places them")
        ->required();
    option(
        app, "--resolution", "N|WxH",
        [&job](const std::string& text) {
            const std::size_t x = text.find('x');
            const std::string_view all = text;
            int w = 0, h = 0;
            // No 'x' means a square: '512' gives 512 x 512, the comma expression setting h and
            // yielding true; '1024x512' splits at the first x, so '1x2x3' fails on '2x3'.
            const bool ok = x == std::string::npos
                                ? wholeNumber(all, 1, 65536, w) && (h = w, true)
                                : wholeNumber(all.substr(0, x), 1, 65536, w) &&
                                      wholeNumber(all.substr(x + 1), 1, 65536, h);
            if (!ok)
                throw malformed("--resolution", "N or WxH, whole numbers from 1 to 65536", text);
            job.width = w;
            job.height = h;
        },
        "texels of each image, N for N x N or WxH " + defaultOf(job.width));
    option(
        app, "--padding", "PX|all",
        [&job](const std::string& text) {
            if (text == "all") {
                // all stores kPaddingAll; any other text must be 0 to 64, written straight into
                // padding.
                job.padding = kPaddingAll;
            } else if (!wholeNumber(text, 0, 64, job.padding)) {
                throw malformed("--padding", "a whole number from 0 to 64 or all", text);
            }
        },
        "fill this many texels round the covered ones with the values of the\n"
        "nearest covered texel, never across islands' edges; all: every texel\n"
        "of the image " +
            defaultOf(job.padding));
    // Kept so --tiles and --list-tiles can require it.
    CLI::Option* udim =
        app.add_flag("--udim", job.udim,
                     "bake each UDIM tile (1001 + floor(u) + 10 floor(v)) into files\n"
                     "of its own, the tile number before the extension");
    option(
        app, "--tiles", "LIST",
        [&job](const std::string& text) {
            try {
                // The tile list's own message becomes a ValidationError, so it is reported as
                // every other malformed value is.
                job.tiles = parseUdimTileList(text);
            } catch (const std::invalid_argument& e) {
                throw CLI::ValidationError("--tiles", e.what());
            }
        },
        "with --udim, bake only these tiles, e.g. 1001,1003-1005 (default:\n"
        "every tile that holds triangles)")
        ->needs(udim);
    app.add_flag("--list-tiles", b.listTiles,
                 "with --udim, print the tiles the bake would bake, one a line, and write\n"
                 "nothing (what a farm hands out)")
        ->needs(udim);
    CLI::Option* high = option(
        app, "--high", "FILE",
        [&job](const std::string& text) {
            job.high = ModelRequest{text, std::nullopt, {}};
        },
        "bake this mesh file (the detailed model) into the texture\n"
        "space of --mesh: each sample of --mesh is projected onto it\n"
        "along --mesh's normal, and the plug-in shades it there");
    // The projection fraction as a percentage, only for the help text of --front and --rear.
    const std::string fraction = messageNumber(100.0 * BakeRequest::kProjectionFraction);
    // One rule for both distances: 0 and more, finite; v >= 0 is false for nan, and isfinite
    // refuses inf.
    const auto distance = [](const std::string& name, std::optional<double>& target) {
        return number(
            name, [](double v) { return v >= 0.0 && std::isfinite(v); },
            "a finite distance of 0 or more", target);
    };
    option(app, "--front", "D", distance("--front", job.front),
           "with --high, look for it this far outward from --mesh (default " + fraction +
               "% of\nthe diameter of --mesh's bounding sphere)")
        ->needs(high);
    option(app, "--rear", "D", distance("--rear", job.rear),
           "with --high, look for it this far inward (default " + fraction +
               "% as\n"
               "for --front); with --cage, this far beyond --mesh")
        ->needs(high);
    option(
        app, "--cage", "FILE",
        [&job](const std::string& text) {
            job.cage = ModelRequest{text, std::nullopt, {}};
        },
        "with --high, project along the ray from this mesh (--mesh pushed\n"
        "outward, its triangles in the same order) through --mesh instead")
        ->needs(high);
    app.add_flag("--match-names", job.matchNames,
                 "with --high, bake the parts in place: each mesh of --mesh is projected\n"
                 "onto the meshes of --high (through those of --cage) of its name alone,\n"
                 "and the plug-in's rays there see them alone; a name counts without\n"
                 "a trailing _low, _high or _cage (any case) and .NNN")
        ->needs(high);
    // The highest set accepted is kMostUvSets - 1, since sets count from 0.
    option(app, "--uv-set", "N", whole("--uv-set", 0, kMostUvSets - 1, job.uvSet),
           "bake into texture-coordinate set N, from 0 (default " + std::to_string(job.uvSet) +
               "); --udim tiles\ncome from it");
}

// The options both modes take that say how the job is shaded, what it writes and what it says.
void declareSharedOptions(CLI::App& app, Commands& c, bool bake) {
    JobSettings& job = c.shared;
    OutputRequest& out = c.sharedOutputs;
    // Used only for the default paths and names in the help text; the values parsed start from
    // sharedOutputs.
    const OutputRequest defaults = bake ? OutputRequest::forBake() : OutputRequest::forRender();
    option(app, "--samples", "N", whole("--samples", 1, 1024, job.samples),
           std::string(bake ? "sample positions per texel" : "camera samples per pixel") +
               ", spread evenly over it " + defaultOf(JobSettings{}.samples));
    // Wraps the number reader so that giving --spread is also recorded; the check that
    // --distribution comes with --spread needs to know it was given, not only its value.
    option(
        app, "--spread", "DEGREES",
        [&c, read = number(
                 "--spread", [](double v) { return v >= 0.0 && v <= 180.0; },
                 "an angle from 0 to 180 degrees", job.spread.degrees)](const std::string& text) {
            read(text);
            c.spreadGiven = true;
        },
        "probe each sample along its own direction of a cone round the normal\n"
        "of this full opening angle, 0 to 180 (default " +
            messageNumber(ProbeSpread{}.degrees) + ": along the normal)");
    const std::vector<std::string> distributions = {distributionName(ConeDistribution::kUniform),
                                                    distributionName(ConeDistribution::kCosine)};
    option(app, "--distribution", "uniform|cosine",
           oneOf("--distribution", distributions,
                 [&job, &c](std::size_t i) {
                     c.distributionGiven = true;
                     // Index 0 and 1 follow the order of distributions above: uniform, then
                     // cosine.
                     job.spread.distribution =
                         i == 0 ? ConeDistribution::kUniform : ConeDistribution::kCosine;
                 }),
           "the directions of the cone: uniform in solid angle, or cosine-weighted\n"
           "towards its axis (default " +
               std::string(distributionName(ProbeSpread{}.distribution)) + ")");
    // 0 is accepted as well as 1 to 1024.
    option(app, "--threads", "N", whole("--threads", 0, 1024, job.threads),
           "render threads (default: one per core)");
    std::vector<std::string> sights;
    // The cast below takes the index in this list as the enum's value, so the list must keep the
    // enum's order.
    for (RaysSee sees : {RaysSee::kAll, RaysSee::kMesh, RaysSee::kGroup})
        sights.push_back(raysSeeName(sees));
    option(app, "--rays-see", "all|mesh|group",
           oneOf("--rays-see", sights, [&job](std::size_t i) { job.raysSee = RaysSee(int(i)); }),
           std::string(bake ? "what the plug-in's rays can hit: every mesh of the model shaded\n"
                              "(--mesh, or --high), only the mesh of the point shaded, or\n"
                              "only the meshes of its name group (names as --match-names\n"
                              "takes them) (default "
                            : "what the plug-in's rays can hit: every mesh of the model, only\n"
                              "the mesh of the point shaded, or only the meshes of its name\n"
                              "group (names as bake --match-names takes them) (default ") +
               raysSeeName(JobSettings{}.raysSee) + ")");
    // Stored apart from the outputs so that an absent --exr leaves nullopt and the mode's default
    // applies.
    option(
        app, "--exr", "PATH", [&c](const std::string& text) { c.exr = text; },
        "the EXR image (default " + defaults.exr + ")");
    option(
        app, "--channels", "LIST",
        [&out](const std::string& text) {
            // Cleared first so the list is what this value names; an empty name, as in 'a,,b' or
            // an empty value, is refused.
            out.channels.clear();
            for (std::string_view name : splitOn(text, ',')) {
                if (name.empty()) {
                    throw malformed("--channels", "names separated by commas", text);
                }
                out.channels.emplace_back(name);
            }
        },
        "write only these channels to the EXR image, separated by commas: result\n"
        "fields (all their channels), channel names such as hitNormal.X, and\n"
        "position, objectId, coverage (default: all)");
    std::vector<std::string> compressions;
    for (const ExrCompression& compression : kExrCompressions)
        compressions.push_back(compression.name);
    // The names are captured by value, since this local vector ends when declaring does.
    option(app, "--compression", "NAME",
           oneOf("--compression", compressions,
                 [&out, compressions](std::size_t i) { out.compression = compressions[i]; }),
           "the EXR image's lossless compression: " + alternatives(compressions) + "\n(default " +
               defaults.compression + ": quick to write; zip: half the size, slower)");
    app.add_flag("--half", out.half,
                 "write colours, booleans, unit normals and derivatives and coverage as\n"
                 "16-bit floats; distances, points and objectId stay 32-bit");
    option(
        app, "--png", "PATH", [&c](const std::string& text) { c.png = text; },
        std::string(bake ? "the PNG picture, at most 1024 pixels across" : "the PNG picture") +
            " (default " + defaults.png + ")");
    option(
        app, "--png-field", "NAME", [&out](const std::string& text) { out.pngField = text; },
        "the result field the PNG shows (default " + defaults.pngField + ")");
    option(app, "--png-range", "LOW:HIGH", range("--png-range", out.pngRange),
           "values mapped onto the PNG's colour ramp (default 0 to the largest)");
    // Many: every --map adds a FIELD=PATH pair, and the pairs are checked later for clashing
    // paths.
    option(app, "--map", "FIELD=PATH", nameAndValue("--map", "FIELD=PATH", out.maps),
           "write one result field (or channel, or coverage) into an image of its\n"
           "own, in the format the extension names: .png, .tif, .tga, .exr, ...;\n"
           "grey for a scalar, RGB for a vector, RGBA for a colour" +
               std::string(bake ? "; <UDIM> in PATH\nis the tile number" : ""),
           true);
    // Recorded as given, like --spread, so that it can be refused without a --map.
    option(
        app, "--map-range", "LOW:HIGH",
        [&c, read = range("--map-range", out.mapRange)](const std::string& text) {
            read(text);
            c.mapRangeGiven = true;
        },
        "values mapped onto 0 to the largest value of the maps' integer formats,\n"
        "clamped (default 0, or the smallest value below 0, to the largest); unit\n"
        "vectors always take 0.5 + 0.5 v, colours and coverage 0 to 1; float\n"
        "formats hold the values");
    option(app, "--map-depth", "8|16",
           oneOf("--map-depth", {"8", "16"},
                 [&out, &c](std::size_t i) {
                     // Index 0 is '8', index 1 is '16'.
                     out.mapDepth = i == 0 ? 8 : 16;
                     c.mapDepthGiven = true;
                 }),
           "bits per channel of the maps' integer formats (default 16 where the format\n"
           "has it, PNG and TIFF; else 8)");
    app.add_flag("--map-dither", out.mapDither,
                 "dither the maps' integer formats by less than half a step before\n"
                 "rounding, in a fixed pattern, so that gradients do not band and areas\n"
                 "keep their mean; float formats hold the values");
    app.add_flag("--quiet", c.line.quiet, "no progress bar and no summary");
    option(
        app, "--summary", "PATH", [&c](const std::string& text) { c.line.summary = text; },
        "write the job's summary as JSON to this file, also when it fails: the\n"
        "files written and whether each is whole, what each image covered, the\n"
        "samples and seconds");
    app.add_flag("--list-outputs", c.line.listOutputs,
                 "print the images the job would make and the files each writes, as\n"
                 "JSON, and write nothing");
}

// The options of one mode, in the order --help gives them.
void declareOptions(CLI::App& app, Commands& c, bool bake) {
    // The bake table's summary comes from add_subcommand, so only its footer is set here.
    if (bake) {
        app.footer(
            "Sample positions spread over each texel of the mesh's texture-coordinate set (the\n"
            "first, or --uv-set's) become surface points of the triangle under them (the first in "
            "file order where\n"
            "triangles overlap), the plug-in shades each with the surface's own normal (with\n"
            "--spread, a direction of a cone round it; with --high, at the point of the other\n"
            "model the sample projects to), and the samples of a texel are averaged into every\n"
            "result field of a tiled OpenEXR image, with a PNG picture of one of them; coverage\n"
            "is the fraction of a texel's samples shaded. The top row of an image is v = 1. The\n"
            "bake shades with " +
            rendererDefaultsText() + " before any --set,\nso that " + kPreviewField +
            " is the thickness along the inward normal. Exit code 2: a\n"
            "malformed command line; 1: input that cannot be used.");
    } else {
        app.description(
            "Renders a scene with the vantrel shader on every surface: each camera sample that\n"
            "hits something is shaded by the plug-in, the samples of a pixel are averaged, and\n"
            "every result field goes into an OpenEXR image, with a PNG picture of one of them.\n"
            "'vantrel-render bake --help' shows how to bake the shader into a mesh's textures.\n");
        app.footer("Every scene is rendered with " + rendererDefaultsText() +
                   "\n"
                   "before any --set: each camera hit is probed inward, from just inside the "
                   "surface,\n"
                   "and the geometric results come out in world space; " +
                   kPreviewField +
                   " is then the\n"
                   "thickness along the inward normal. Exit code 2: a malformed command line; 1: "
                   "input\n"
                   "that cannot be used.");
    }
    // Option names and value forms get 28 columns before the help text.
    app.get_formatter()->column_width(28);
    // An option given again overrides the earlier value, so that a script's defaults can be
    // followed by the user's own arguments.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.get_formatter()->label("OPTIONS", "options");
    // -h and --help throw CallForHelp during parsing, caught in parseCommandLine.
    app.set_help_flag("-h,--help", "this text");
    // The order of declaring is the order --help lists: hosted, the mode's own, then shared.
    declareHostedOptions(app, c);
    if (bake) {
        declareBakeOptions(app, c.bake);
    } else {
        declareRenderOptions(app, c.render);
    }
    declareSharedOptions(app, c, bake);
}

constexpr const char* kBakeSummary =
    "bake the shader into texture maps of a mesh ('vantrel-render bake --help')";

// Every file a job writes has a path of its own, and only a UDIM bake's paths may name the tile.
void checkOutputPaths(const OutputRequest& outputs, bool udim) {
    // Gathers every path with the option that names it, a map's as '--map FIELD', for the
    // messages.
    std::vector<std::pair<std::string, std::string>> paths = {{"--exr", outputs.exr},
                                                              {"--png", outputs.png}};
    for (const auto& [what, path] : outputs.maps) paths.push_back({"--map " + what, path});
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& [option, path] = paths[i];
        // Only a UDIM bake may name the tile; any other path holding the placeholder is refused.
        if (!udim && path.find(kUdimPlaceholder) != std::string::npos) {
            throw UsageError(option + "=" + path + ": " + kUdimPlaceholder +
                             " stands for the tile of a bake with --udim");
        }
        // Each path is compared as text with every earlier one: '--exr out.exr --map
        // depth=out.exr' gives '--exr and --map depth name the same file'.
        for (std::size_t j = 0; j < i; ++j) {
            if (paths[j].second == path) {
                throw UsageError(paths[j].first + " and " + option + " name the same file '" +
                                 path + "'");
            }
        }
    }
}

// Options that say how something is done that the command line does not ask for would be taken
// and ignored: refused instead.
void checkOptionsThatNeedOthers(const Commands& c) {
    // --spread alone is allowed; --distribution alone is refused.
    if (c.distributionGiven && !c.spreadGiven) {
        throw UsageError("--distribution is the directions of a cone: give its --spread too");
    }
    const bool mapDither = c.sharedOutputs.mapDither;
    // Any of the three without a --map is refused, the message naming the first given in the order
    // range, depth, dither.
    if ((c.mapRangeGiven || c.mapDepthGiven || mapDither) && c.sharedOutputs.maps.empty()) {
        throw UsageError(std::string(c.mapRangeGiven   ? "--map-range"
                                     : c.mapDepthGiven ? "--map-depth"
                                                       : "--map-dither") +
                         " is for maps: give a --map too");
    }
}

// The command line's two tables: the camera render's, and the bake subcommand's.
struct Tables {
    // The program's table, with no description yet and the name shown in usage lines.
    CLI::App app{"", "vantrel-render"};
    CLI::App* bake;
    explicit Tables(Commands& c) {
        declareOptions(app, c, false);
        // Arguments after 'bake' go to this subcommand's table, those before it to the main one.
        bake = app.add_subcommand("bake", kBakeSummary);
        declareOptions(*bake, c, true);
    }
};

// The mode's command with the options both tables take; the images' paths, where not given, are
// the mode's own defaults.
template <class Command>
Command withSharedOptions(Command command, const Commands& c) {
    // Assigns only the JobSettings part of the mode's job, so its own fields, set by its table,
    // are kept.
    static_cast<JobSettings&>(command.job) = c.shared;
    OutputRequest outputs = c.sharedOutputs;
    // value_or picks the given path, else the command's own default.
    outputs.exr = c.exr.value_or(command.outputs.exr);
    outputs.png = c.png.value_or(command.outputs.png);
    command.outputs = std::move(outputs);
    return command;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    // Commands must outlive parsing: every callback of both tables writes into it.
    Commands c;
    Tables tables(c);
    CLI::App& app = tables.app;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        CommandLine help;
        help.help = true;
        if (tables.bake->parsed()) help.command = BakeCommand{};
        return help;
    } catch (const CLI::ParseError& e) {
        // Every parse failure, the ValidationErrors thrown by the readers among them, becomes a
        // UsageError.
        throw UsageError(e.what());
    }
    CommandLine line = std::move(c.line);
    // Checked before the mode is chosen, since the flags it reads are set by either table.
    checkOptionsThatNeedOthers(c);
    if (tables.bake->parsed()) {
        // An option of the camera render given before `bake` would be taken and then ignored.
        for (const CLI::Option* option : app.get_options()) {
            if (option->count() > 0 &&
                tables.bake->get_option_no_throw(option->get_name()) == nullptr) {
                throw UsageError(option->get_name() +
                                 " is an option of the camera render, not of 'bake'");
            }
        }
        BakeCommand bake = withSharedOptions(std::move(c.bake), c);
        // A UDIM bake may name the tile in its paths.
        checkOutputPaths(bake.outputs, bake.job.udim);
        line.command = std::move(bake);
    } else {
        RenderCommand render = withSharedOptions(std::move(c.render), c);
        // A camera render passes false: no path of it may name the tile.
        checkOutputPaths(render.outputs, false);
        line.command = std::move(render);
    }
    return line;
}

std::string usageText(bool bake) {
    Commands c;
    // A throwaway Commands gives the tables fields to bind, though nothing is parsed.
    Tables tables(c);
    return bake ? tables.bake->help() : tables.app.help();
}
