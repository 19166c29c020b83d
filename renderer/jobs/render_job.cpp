/*
 * Runs a camera render from start to finish. It hosts the plug-in, plans the channels and maps,
 * checks that the frame fits in memory, and loads the scene and places the camera. It then renders
 * every pixel into one Frame, writes the EXR, the PNG and each map, and prints a summary. The
 * memory check and the scene load come before the checkOnly return, so a check run fails on the
 * same requests a full run would, without rendering or writing anything.
 */
#include "jobs/render_job.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "hosting/hosted_scene.h"
#include "images/image_output.h"
#include "jobs/job_setup.h"
#include "scene/default_scene.h"
#include "scene/mesh_file.h"
#include "scene/mesh_scene.h"
#include "session/memory_check.h"
#include "sources/camera/camera_render.h"

namespace {

// The built-in scene, or the model of the mesh file, and the camera the request asks for.
struct ViewedScene {
    Scene scene;
    Camera camera;
};

// Without a mesh, the built-in scene and its view are used. With a mesh, the camera frames the
// mesh's bounding sphere, aimed at its centre unless a target is given, with the image's aspect
// ratio: 640 x 400 gives 1.6.
ViewedScene viewedScene(const RenderRequest& request) {
    if (!request.mesh) return {defaultScene(), placeCamera(defaultSceneView(), request.camera)};
    std::vector<SceneObject> objects = loadMeshFile(*request.mesh);
    Scene scene;
    CameraView view;
    // Failures while building the scene or framing it are rethrown as a FileError for the mesh, so
    // the message names the file; loadMeshFile sits outside the try and throws on its own.
    try {
        const BoundingSphere bounds = boundingSphere(objects);
        scene = meshScene(std::move(objects), bounds, request.ground);
        const double fov = request.camera.verticalFovDegrees.value_or(kModelFovDegrees);
        view = framingView(bounds, request.camera.target.value_or(bounds.centre), fov,
                           double(request.width) / double(request.height));
    } catch (const std::runtime_error& e) {
        throw FileError(FileError::File::kMesh, *request.mesh, e.what());
    }
    return {std::move(scene), placeCamera(view, request.camera)};
}

}  // namespace

void runRenderJob(const RenderRequest& request) {
    const std::unique_ptr<PluginHost> host = hostPlugin(request.shader);
    const ImageChannels channels = imageChannels(host->declaration(), request.images);
    // Half channels are counted for the memory check, which also gets every frame channel plus
    // every map's channels.
    const auto halfChannels =
        std::size_t(std::count_if(channels.written.begin(), channels.written.end(),
                                  [](const OutputChannel& c) { return c.half; }));
    std::size_t mapChannels = 0;
    for (const MapPlan& plan : channels.maps) mapChannels += plan.channels.size();
    checkFrameFitsInMemory(request.width, request.height, channels.all.size() + mapChannels,
                           halfChannels);

    ViewedScene viewed = viewedScene(request);
    // A check run stops here, after the plug-in, the channels, the memory and the mesh have all
    // been checked.
    if (request.checkOnly) return;
    const HostedScene scene(std::move(viewed.scene), viewed.camera.cameraToWorld, host->instance());

    const auto renderStart = std::chrono::steady_clock::now();
    Frame frame(request.width, request.height, channels.all);
    CameraSettings camera;
    camera.samples = request.samples;
    camera.threads = request.renderThreads();
    camera.progress = !request.quiet;
    camera.what = "rendering" + spreadText(request.spread);
    {
        const PluginLifetime lifetime(*host, scene.context());
        const ProbeCone cone(request.spread, request.samples);
        const ShadingSetup setup{scene.context(), host->shader(), host->declaration().resultSize,
                                 frame.channels, &cone};
        renderFrame(setup, viewed.camera, camera, frame);
    }
    const double renderSeconds = secondsSince(renderStart);

    const auto writeStart = std::chrono::steady_clock::now();
    const RenderRecord record = renderRecord(*host, request, request.mesh.value_or("built-in"),
                                             request.mesh && request.ground, viewed.camera);
    const ImageFiles files{request.images.exr,     channels.written,
                           exrAttributes(record),  exrCompressionNamed(request.images.compression),
                           request.images.png,     channels.shown,
                           request.images.pngRange};
    // writeImages returns the range the PNG used, the one asked for or the one it found, and the
    // summary prints it.
    const PreviewRange shownRange = writeImages(frame, files, camera.threads);
    std::string mapsWritten;
    for (const MapPlan& plan : channels.maps) {
        // Each map takes its channels from the whole frame in one add call, with the frame's
        // channel count as the stride.
        MapImage map(plan, frame.width, frame.height);
        map.add(0, 0, frame.width, frame.height, frame.values.data(), frame.channels.size());
        map.write(plan.path);
        mapsWritten += (mapsWritten.empty() ? "; maps: " : ", ") + map.describe(plan.path);
    }
    const double writeSeconds = secondsSince(writeStart);
    std::size_t hit = 0;
    // When the returned index is not below the channel count, the loop body never runs and 0
    // pixels are reported hit.
    const std::size_t coverage = frame.channel("coverage");
    for (std::size_t p = 0; coverage < frame.channels.size() && p < frame.pixelCount(); ++p)
        hit += frame.pixel(p)[coverage] > 0.0f ? 1 : 0;

    // The summary goes to standard error and is left out with --quiet.
    if (!request.quiet) {
        std::fprintf(stderr,
                     "%d x %d, %d samples per pixel%s, %d threads: rendered in %.2f s (%zu pixels "
                     "hit), written in %.2f s: %s (%zu channels), %s (%s, %g to %g)%s\n",
                     frame.width, frame.height, request.samples, spreadText(request.spread).c_str(),
                     camera.threads, renderSeconds, hit, writeSeconds, request.images.exr.c_str(),
                     channels.written.size(), request.images.png.c_str(),
                     channels.shown->name.c_str(), shownRange.low, shownRange.high,
                     mapsWritten.c_str());
    }
}
