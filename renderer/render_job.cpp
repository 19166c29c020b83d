/*
 * Runs one render from parsed options: it reads the shader's declaration, sets up its instance,
 * builds the scene and camera, calls the plug-in's init, renders every tile into a frame, calls
 * exit, and writes the EXR image and PNG picture with a record of the run. Checks that need no
 * rendering (plug-in file, preview field, channels, memory) come before the scene is built and the
 * plug-in is loaded, so a bad option fails before any mesh is read. The plug-in path is worked out
 * anew by pluginPath each time it is needed.
 */
#include "render_job.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "default_scene.h"
#include "exr_output.h"
#include "frame_channels.h"
#include "image_output.h"
#include "image_size.h"
#include "mesh_file.h"
#include "mesh_scene.h"
#include "output_channels.h"
#include "parameter_values.h"
#include "plugin_location.h"
#include "render_record.h"
#include "render_states.h"
#include "shader_plugin.h"
#include "tile_renderer.h"

namespace {

// What every scene renders with unless the command line says otherwise: the inward ray from just
// inside the surface, so that backDistance is the thickness, and results in world space.
struct SceneSetting {
    const char* name;
    FieldType type;
    const char* value;
};
constexpr SceneSetting kSceneSettings[] = {
    {"traceBack", FieldType::kBoolean, "1"},
    {"startOffset", FieldType::kScalar, "-0.001"},
    {"outputSpace", FieldType::kInteger, "2"},
};

constexpr double kMeshFovDegrees = 40.0;

std::string pluginPath(const Options& options) {
    return options.plugin.empty() ? defaultPluginPath() : options.plugin;
}

std::string declarationPath(const Options& options) {
    if (options.declaration) return *options.declaration;
    // With no declaration option, this is the file beside the plug-in with its extension swapped:
    // 'lib/shade.so' gives 'lib/shade.decl'.
    return std::filesystem::path(pluginPath(options)).replace_extension(".decl").string();
}

const DeclaredField& previewField(const Declaration& declaration, const std::string& name) {
    if (const DeclaredField* field = declaration.result(name)) return *field;
    // Lists the shader's results for the message, comma separated: results a and b give 'a, b';
    // with no results the parentheses are empty.
    std::string known;
    for (const DeclaredField& f : declaration.results)
        known += (known.empty() ? "" : ", ") + f.name;
    throw ParameterError("--png-field: shader '" + declaration.shader + "' has no result '" + name +
                         "' (its results: " + known + ")");
}

// The built-in scene, or the model of the mesh file, with the camera the options ask for.
Scene sceneFor(const Options& options) {
    Scene scene;
    CameraView view;
    if (options.mesh) {
        std::vector<SceneObject> objects = loadMeshFile(*options.mesh);
        try {
            // The bounds are taken before `objects` is moved into the scene, and their centre is
            // the default target; framing uses width / height as the aspect.
            const BoundingSphere bounds = boundingSphere(objects);
            scene = meshScene(std::move(objects), options.ground);
            const double fov = options.camera.verticalFovDegrees.value_or(kMeshFovDegrees);
            view = framingView(bounds, options.camera.target.value_or(bounds.centre), fov,
                               double(options.width) / double(options.height));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("cannot use the mesh file '" + *options.mesh +
                                     "': " + e.what());
        }
    } else {
        scene = defaultScene();
        view = defaultSceneView();
    }
    scene.camera = placeCamera(view, options.camera);
    return scene;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void runRenderJob(const Options& options) {
    // Said first, as the declaration is looked for beside the plug-in.
    if (!std::filesystem::exists(pluginPath(options))) {
        throw PluginError("cannot load the plug-in '" + pluginPath(options) + "': no such file");
    }
    const Declaration declaration = readDeclaration(declarationPath(options));

    ShaderInstance instance(declaration);
    // Each built-in setting goes through require with its type before set, and the command line's
    // settings and connections follow, so those given there are applied last.
    for (const SceneSetting& s : kSceneSettings)
        instance.set(instance.require(s.name, s.type).name, s.value);
    for (const auto& [name, value] : options.settings) instance.set(name, value);
    for (const auto& [name, shader] : options.connections)
        instance.connect(name, parseBuiltinShader(shader));
    const DeclaredField& shown = previewField(declaration, options.pngField);
    std::vector<FrameChannel> layout = frameChannels(declaration);
    const std::vector<OutputChannel> written =
        outputChannels(layout, options.channels, options.half);
    // The output channels stored as half floats are counted and passed, with the frame's channel
    // count, to the memory check, which runs before the scene is built.
    const auto halfChannels = std::size_t(std::count_if(
        written.begin(), written.end(), [](const OutputChannel& c) { return c.half; }));
    checkFrameFitsInMemory(options.width, options.height, layout.size(), halfChannels);

    const Scene scene = sceneFor(options);
    const ShaderPlugin plugin(pluginPath(options), declaration);

    const RenderSpaces spaces = RenderSpaces::forScene(scene);
    const RayTracer tracer(scene, spaces.worldToInternal());
    const RenderContext context{&scene, &tracer, &spaces, &instance};

    // The calling order of a production renderer: the shader as a whole, then its instance.
    StateChain setupStates(context);
    RenderState& setupState = setupStates.freshSample();
    setupState.shader = instance.call();
    int32_t initInstances = 0;
    // init is first called with no parameters; only when it reports instances is it called again
    // with this instance's parameter block.
    plugin.init(&setupState, nullptr, &initInstances);
    if (initInstances) {
        int32_t unused = 0;
        plugin.init(&setupState, instance.parameters(), &unused);
    }

    const auto renderStart = std::chrono::steady_clock::now();
    // `layout` is moved into the frame here, after `written` was derived from it above.
    Frame frame(options.width, options.height, std::move(layout));
    const PluginSampleShader shader(plugin, instance.parameters(), declaration.resultSize);
    TileSettings tiles;
    // hardware_concurrency may report 0, so at least one thread is used; the same count later
    // drives EXR compression.
    tiles.threads = options.threads > 0 ? options.threads
                                        : int(std::max(1u, std::thread::hardware_concurrency()));
    tiles.samples = options.samples;
    tiles.progress = !options.quiet;
    renderFrame(context, shader, declaration.resultSize, tiles, frame);
    const double renderSeconds = secondsSince(renderStart);

    // exit mirrors init in reverse: the instance first, only if it was set up, then the shader as
    // a whole, both after every tile is rendered.
    if (initInstances) plugin.exit(&setupState, instance.parameters());
    plugin.exit(&setupState, nullptr);

    const auto writeStart = std::chrono::steady_clock::now();
    const RenderRecord record{pluginPath(options),
                              plugin.version,
                              declaration.path,
                              options.mesh.value_or("built-in"),
                              options.mesh && options.ground,
                              options.samples,
                              scene.camera,
                              &instance,
                              options.connections};
    // `shown` points into the declaration, which outlives writeImages.
    const ImageFiles files{
        options.exr, written, exrAttributes(record), exrCompressionNamed(options.compression),
        options.png, &shown,  options.pngRange};
    const PreviewRange shownRange = writeImages(frame, files, tiles.threads);
    const double writeSeconds = secondsSince(writeStart);

    if (!options.quiet) {
        std::fprintf(stderr,
                     "%d x %d, %d samples per pixel, %d threads: rendered in %.2f s, written in "
                     "%.2f s: %s (%zu channels), %s (%s, %g to %g)\n",
                     frame.width, frame.height, options.samples, tiles.threads, renderSeconds,
                     writeSeconds, options.exr.c_str(), written.size(), options.png.c_str(),
                     shown.name.c_str(), shownRange.low, shownRange.high);
    }
}
