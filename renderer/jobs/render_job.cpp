#include "render_job.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "default_scene.h"
#include "exr_output.h"
#include "frame_channels.h"
#include "image_output.h"
#include "image_size.h"
#include "job_setup.h"
#include "mesh_file.h"
#include "mesh_scene.h"
#include "output_channels.h"
#include "parameter_values.h"
#include "render_record.h"
#include "render_states.h"
#include "shader_plugin.h"
#include "tile_renderer.h"

namespace {

// The built-in scene, or the model of the mesh file, with the camera the options ask for.
Scene sceneFor(const Options& options) {
    Scene scene;
    CameraView view;
    if (options.mesh) {
        std::vector<SceneObject> objects = loadMeshFile(*options.mesh);
        try {
            const BoundingSphere bounds = boundingSphere(objects);
            scene = meshScene(std::move(objects), options.ground);
            const double fov = options.camera.verticalFovDegrees.value_or(kModelFovDegrees);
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

}  // namespace

void runRenderJob(const Options& options) {
    requirePluginFile(options);
    const Declaration declaration = readDeclaration(declarationPath(options));
    ShaderInstance instance(declaration);
    applySettings(options, instance);
    const DeclaredField& shown = previewField(declaration, options.pngField);
    std::vector<FrameChannel> layout = frameChannels(declaration);
    const std::vector<OutputChannel> written =
        outputChannels(layout, options.channels, options.half);
    const auto halfChannels = std::size_t(std::count_if(
        written.begin(), written.end(), [](const OutputChannel& c) { return c.half; }));
    checkFrameFitsInMemory(options.width, options.height, layout.size(), halfChannels);

    const Scene scene = sceneFor(options);
    const ShaderPlugin plugin(pluginPath(options), declaration);

    const RenderSpaces spaces = RenderSpaces::forScene(scene);
    const RayTracer tracer(scene, spaces.worldToInternal());
    const RenderContext context{&scene, &tracer, &spaces, &instance};

    const auto renderStart = std::chrono::steady_clock::now();
    Frame frame(options.width, options.height, std::move(layout));
    const PluginSampleShader shader(plugin, instance.parameters(), declaration.resultSize);
    TileSettings tiles;
    tiles.threads = renderThreads(options);
    tiles.samples = options.samples;
    tiles.progress = !options.quiet;
    {
        const PluginLifetime lifetime(plugin, instance, context);
        renderFrame(context, shader, declaration.resultSize, tiles, frame);
    }
    const double renderSeconds = secondsSince(renderStart);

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
