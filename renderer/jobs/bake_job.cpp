/*
 * Runs a texture bake and lists its tiles. The mesh is loaded and its texture-space layout built,
 * then the images are chosen: the unit square, or UDIM tiles. Next comes the target the samples
 * are shaded on, either the mesh itself or a high-poly mesh that the mesh's samples are projected
 * onto. For each image, every finished tile goes at once to a tiled EXR, a reduced PNG frame and
 * any whole-image maps. The PNG and the maps follow once the EXR is closed. listBakeTiles runs the
 * same checks and layout and prints tile numbers instead.
 */
#include "jobs/bake_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/names.h"
#include "frames/frame.h"
#include "hosting/hosted_scene.h"
#include "hosting/parameter_values.h"
#include "images/image_output.h"
#include "images/tiled_exr_output.h"
#include "jobs/job_setup.h"
#include "scene/mesh_file.h"
#include "scene/mesh_scene.h"
#include "scene/triangle_surfaces.h"
#include "session/memory_check.h"
#include "sources/bake/high_projection.h"
#include "sources/bake/texel_baker.h"
#include "sources/bake/udim_tiles.h"
#include "sources/bake/uv_layout.h"

namespace {

// The PNG picture of a bake is at most this many pixels across: every k-th texel of each k x k
// block, so that its memory stays small whatever the resolution.
constexpr int kLargestPreview = 1024;

// One image of the bake: a UDIM tile, or the unit square without --udim (tile 0).
struct BakeImage {
    int tile;
    UvRect rect;
    // Output paths of this image: with --udim, the requested EXR and PNG paths passed through
    // udimTilePath for the tile.
    std::string exr, png;
};

std::vector<BakeImage> bakeImages(const BakeRequest& request, const UvLayout& layout) {
    const std::string& mesh = request.mesh;
    std::vector<BakeImage> images;
    // Without --udim, a triangle counts as outside when it shares no area with the unit square;
    // all outside is an error, some outside only a warning.
    if (!request.udim) {
        const UvRect unit{0.0, 0.0, 1.0, 1.0};
        std::size_t outside = 0;
        for (const UvTriangle& t : layout.triangles)
            outside += sharesArea(layout.corners(t), unit) ? 0 : 1;
        if (outside == layout.triangles.size()) {
            throw FileError(FileError::File::kMesh, mesh,
                            "no triangle lies in texture space [0, 1] x [0, 1]; bake with --udim "
                            "for tiles beyond it");
        }
        if (outside > 0) {
            std::fprintf(stderr,
                         "vantrel-render: warning: %zu triangles of '%s' lie outside texture space "
                         "[0, 1] x [0, 1] and are left out (--udim bakes them into tiles)\n",
                         outside, mesh.c_str());
        }
        images.push_back({0, unit, request.images.exr, request.images.png});
        return images;
    }
    // binary_search below needs `holding` in ascending order; the chosen tiles follow the order of
    // --tiles, or of `holding` when --tiles is empty.
    const std::vector<int> holding = udimTilesWithTriangles(layout);
    std::vector<int> chosen = holding;
    if (!request.tiles.empty()) {
        chosen.clear();
        for (int tile : request.tiles) {
            if (std::binary_search(holding.begin(), holding.end(), tile)) chosen.push_back(tile);
        }
    }
    // Empty when no tile holds triangles, or when --tiles names none that do; the message lists
    // the holding tiles, or says "none".
    if (chosen.empty()) {
        const std::string list =
            joinedNames(holding, [](int tile) { return std::to_string(tile); });
        throw ParameterError("--tiles selects no tile that holds triangles of '" + mesh +
                             "' (tiles with triangles: " + (list.empty() ? "none" : list) + ")");
    }
    for (int tile : chosen) {
        images.push_back({tile, udimTileRect(tile), udimTilePath(request.images.exr, tile),
                          udimTilePath(request.images.png, tile)});
    }
    return images;
}

// The texture-space layout of every mesh of the file that has texture coordinates; it reads them
// from `objects`. Its coordinates are sorted on `threads` threads.
UvLayout uvLayoutOf(const std::vector<SceneObject>& objects, const std::string& mesh, int threads) {
    // An empty result means no mesh of the file has texture coordinates, so there is nothing to
    // bake.
    const std::vector<UvMesh> meshes = uvMeshes(objects);
    if (meshes.empty()) {
        throw FileError(FileError::File::kMesh, mesh,
                        "it has no texture coordinates: a bake fills its texture space");
    }
    UvLayout layout = makeUvLayout(meshes, threads);
    // Checked after the layout is made, so a mesh whose texture coordinates are all degenerate
    // fails here instead of baking an empty image.
    if (layout.triangles.empty()) {
        throw FileError(FileError::File::kMesh, mesh,
                        "its texture coordinates have no area: every triangle's image in texture "
                        "space is a line or a point");
    }
    return layout;
}

// The PNG picture takes every `step`-th texel of each row and column.
int previewStep(const BakeSettings& s) {
    // Ceiling of the longer side over kLargestPreview, at least 1: a 4096 x 2048 bake gives (4096
    // + 1023) / 1024 = 4, a 1024 x 512 picture.
    return std::max(1, (std::max(s.width, s.height) + kLargestPreview - 1) / kLargestPreview);
}
int previewSize(int texels, int step) {
    // Ceiling division, so the last partial step still gets a pixel: 1000 texels at step 3 give
    // 334, for texels 0, 3, ..., 999.
    return (texels + step - 1) / step;
}

// The PNG picture's frame: the shown field's channels and coverage, every step-th texel.
struct Preview {
    int step;
    std::vector<std::size_t> from;  // the bake channel of each preview channel
    Frame frame;

    // step and from are declared before frame, so frame's size uses the step already set, and
    // previewChannels fills `from` while frame is built.
    Preview(const BakeSettings& s, const std::vector<FrameChannel>& channels,
            const DeclaredField& shown)
        : step(previewStep(s)),
          frame(previewSize(s.width, step), previewSize(s.height, step),
                previewChannels(channels, shown, from)) {}

    // Keeps the shown field's group and every coverage channel, in bake order; `from` gets each
    // kept channel's bake index in the same order.
    static std::vector<FrameChannel> previewChannels(const std::vector<FrameChannel>& channels,
                                                     const DeclaredField& shown,
                                                     std::vector<std::size_t>& from) {
        std::vector<FrameChannel> kept;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].group == shown.name ||
                channels[c].source == FrameChannel::Source::kCoverage) {
                kept.push_back(channels[c]);
                from.push_back(c);
            }
        }
        return kept;
    }

    // Keeps texels whose bake coordinates are multiples of step; values are row by row within the
    // tile, channelCount floats per texel, tile width per row.
    void add(const BakedTile& baked, std::size_t channelCount) {
        const ImageTile& tile = baked.tile;
        const int width = tile.x1 - tile.x0;
        for (int y = tile.y0; y < tile.y1; ++y) {
            if (y % step) continue;
            for (int x = tile.x0; x < tile.x1; ++x) {
                if (x % step) continue;
                const float* texel =
                    baked.values +
                    (std::size_t(y - tile.y0) * width + (x - tile.x0)) * channelCount;
                float* pixel = frame.pixel(std::size_t(y / step) * frame.width + x / step);
                for (std::size_t c = 0; c < from.size(); ++c) pixel[c] = texel[from[c]];
            }
        }
    }
};

// A bake's internal space, and so its camera space, is that of the camera a camera render of the
// model shaded (the mesh, or --high) stands at by default, so that camera-space results of the two
// agree.
Camera bakeCamera(const BoundingSphere& bounds) {
    return placeCamera(framingView(bounds, bounds.centre, kModelFovDegrees, 1.0), CameraRequest{});
}

// Turns the runtime_error from boundingSphere into a FileError that names the mesh file.
BoundingSphere boundsOf(const std::vector<SceneObject>& objects, const std::string& file) {
    try {
        return boundingSphere(objects);
    } catch (const std::runtime_error& e) {
        throw FileError(FileError::File::kMesh, file, e.what());
    }
}

// What the bake's samples are shaded on: the mesh itself, or --high with the mesh's samples
// projected onto it.
struct BakeTarget {
    Camera camera;  // whose space is camera space
    std::unique_ptr<HostedScene> hosted;
    std::unique_ptr<TriangleSurfaces> low;  // with --high: the mesh, placed as the scene is
    std::unique_ptr<Cage> cage;
    ProjectionDistances distances;
    std::unique_ptr<HighProjection> projection;
};

// The camera comes from the mesh's own bounds, and the objects are moved into the shaded scene.
BakeTarget ownTarget(const BakeRequest& request, std::vector<SceneObject> objects,
                     const ShaderInstance& instance) {
    BakeTarget target;
    const BoundingSphere bounds = boundsOf(objects, request.mesh);
    target.camera = bakeCamera(bounds);
    target.hosted = std::make_unique<HostedScene>(meshScene(std::move(objects), bounds, false),
                                                  target.camera.cameraToWorld, instance);
    return target;
}

// Front and rear each fall back on their own to kProjectionFraction of the mesh's diameter. The
// camera comes from the high mesh's bounds, so internal space is that of the high mesh.
BakeTarget highTarget(const BakeRequest& request, std::vector<SceneObject> lowObjects,
                      const ShaderInstance& instance) {
    BakeTarget target;
    const BoundingSphere lowBounds = boundsOf(lowObjects, request.mesh);
    const double fraction = BakeRequest::kProjectionFraction * 2.0 * lowBounds.radius;
    target.distances = {request.front.value_or(fraction), request.rear.value_or(fraction)};

    const std::string& highFile = *request.high;
    std::vector<SceneObject> highObjects = loadMeshFile(highFile);
    const BoundingSphere highBounds = boundsOf(highObjects, highFile);
    target.camera = bakeCamera(highBounds);
    // Maps world space into the camera's space, where both the mesh surfaces and the cage are
    // placed.
    const Affine worldToInternal = target.camera.cameraToWorld.inverse();

    // The mesh is held once, in internal space; its texture space was read from it before.
    target.low = std::make_unique<TriangleSurfaces>(lowObjects.size());
    try {
        // Only TriangleMesh shapes are added, each under its index in lowObjects, and each mesh is
        // moved out of the object.
        for (uint32_t i = 0; i < lowObjects.size(); ++i) {
            SceneObject& object = lowObjects[i];
            if (auto* mesh = std::get_if<TriangleMesh>(&object.shape))
                target.low->add(i, std::move(*mesh), objectToInternal(object, worldToInternal));
        }
    } catch (const std::runtime_error& e) {
        throw FileError(FileError::File::kMesh, request.mesh, e.what());
    }
    // The cage is built against the mesh surfaces in the same internal space; its errors name the
    // cage file.
    if (request.cage) {
        const std::vector<SceneObject> cageObjects = loadMeshFile(*request.cage);
        try {
            target.cage = std::make_unique<Cage>(
                makeCage(*target.low, lowObjects.size(), cageObjects, worldToInternal));
        } catch (const std::exception& e) {
            throw FileError(FileError::File::kMesh, *request.cage, e.what());
        }
    }
    // Cleared before the high scene is built, so what is left of the mesh's objects is not held
    // alongside it.
    lowObjects.clear();

    target.hosted =
        std::make_unique<HostedScene>(meshScene(std::move(highObjects), highBounds, false),
                                      target.camera.cameraToWorld, instance);
    // Without --cage the cage pointer is null; the projection traces the high scene through its
    // tracer over the given distances.
    target.projection = std::make_unique<HighProjection>(*target.low, target.cage.get(),
                                                         target.hosted->tracer(), target.distances);
    return target;
}

ExrAttributes bakeAttributes(ExrAttributes attributes, const BakeRequest& request,
                             const BakeTarget& target, const BakeImage& image) {
    // Bake metadata added to the record's attributes: the UDIM tile only for tile 0's neighbours
    // (any tile but 0), and the high mesh, cage and distances only with --high.
    attributes.push_back({"vantrel/bake/resolution",
                          std::to_string(request.width) + "x" + std::to_string(request.height)});
    attributes.push_back({"vantrel/bake/padding", request.padding == BakeSettings::kPaddingAll
                                                      ? std::string("all")
                                                      : std::to_string(request.padding)});
    if (image.tile != 0)
        attributes.push_back({"vantrel/bake/udimTile", std::to_string(image.tile)});
    if (request.high) {
        attributes.push_back({"vantrel/bake/high", *request.high});
        if (request.cage) attributes.push_back({"vantrel/bake/cage", *request.cage});
        attributes.push_back({"vantrel/bake/front", messageNumber(target.distances.front)});
        attributes.push_back({"vantrel/bake/rear", messageNumber(target.distances.rear)});
    }
    return attributes;
}

// " projected onto 'high.ply' (front 0.02, rear 0.02)" for the summary; empty for a bake of the
// mesh itself.
std::string projectionText(const BakeRequest& request, const BakeTarget& target) {
    if (!request.high) return {};
    return " projected onto '" + *request.high + "'" +
           (request.cage ? " from the cage '" + *request.cage + "'" : std::string()) + " (front " +
           messageNumber(target.distances.front) + ", rear " +
           messageNumber(target.distances.rear) + ")";
}

}  // namespace

// Runs the plug-in, channel and mesh checks of runBakeJob, then prints one tile number per line;
// without --udim that is a single 0.
void listBakeTiles(const BakeRequest& request) {
    // The plug-in and its settings are checked as for a bake, so that a list means the bake can
    // run.
    const std::unique_ptr<PluginHost> host = hostPlugin(request.shader);
    // Called for its checks; the channels themselves are not needed to list tiles.
    imageChannels(host->declaration(), request.images);
    const std::vector<SceneObject> objects = loadMeshFile(request.mesh);
    for (const BakeImage& image :
         bakeImages(request, uvLayoutOf(objects, request.mesh, request.renderThreads())))
        std::printf("%d\n", image.tile);
}

void runBakeJob(const BakeRequest& request) {
    const std::unique_ptr<PluginHost> host = hostPlugin(request.shader);
    const ImageChannels channels = imageChannels(host->declaration(), request.images);
    const DeclaredField& shown = *channels.shown;

    BakeSettings settings;
    settings.width = request.width;
    settings.height = request.height;
    settings.samples = request.samples;
    settings.padding = request.padding;
    settings.threads = request.renderThreads();
    settings.progress = !request.quiet;
    settings.what = "baking" + spreadText(request.spread) +
                    (request.high ? ", onto '" + *request.high + "'" : std::string());
    // What the bake holds at once: a tile of every channel per thread, and the PNG picture.
    const int step = previewStep(settings);
    // The preview frame is checked with every bake channel, and with the step that Preview will
    // use.
    checkFrameFitsInMemory(previewSize(settings.width, step), previewSize(settings.height, step),
                           channels.all.size(), 0);
    // And each map, whole, for one image at a time.
    std::size_t mapChannels = 0;
    // Maps are held whole for one image at a time, so their channels add up across all maps.
    for (const MapPlan& plan : channels.maps) mapChannels += plan.channels.size();
    if (mapChannels > 0) checkFrameFitsInMemory(settings.width, settings.height, mapChannels, 0);

    std::vector<SceneObject> objects = loadMeshFile(request.mesh);
    UvLayout layout = uvLayoutOf(objects, request.mesh, request.renderThreads());
    const std::vector<BakeImage> images = bakeImages(request, layout);
    // `objects` is moved into the target, and only the layout keeps reading the meshes after this
    // point.
    const BakeTarget target = request.high
                                  ? highTarget(request, std::move(objects), host->instance())
                                  : ownTarget(request, std::move(objects), host->instance());
    const HostedScene& hosted = *target.hosted;
    // The mesh's geometry has moved, into the low-poly model's surfaces or the ray tracer.
    layout.readFrom(uvMeshes(target.low ? *target.low : hosted.tracer().meshes()));
    const RenderRecord record = renderRecord(*host, request, request.mesh, false, target.camera);

    const auto start = std::chrono::steady_clock::now();
    BakeCounts total;
    {
        // The plug-in's lifetime, the cone and the setup span every image, and all of them end
        // before the time is taken.
        const PluginLifetime lifetime(*host, hosted.context());
        const ProbeCone cone(request.spread, request.samples);
        const ShadingSetup setup{hosted.context(), host->shader(), host->declaration().resultSize,
                                 channels.all, &cone};
        const BakedSurface surface{layout, target.projection.get()};
        for (const BakeImage& image : images) {
            // One writer, one preview and one set of maps per image, each made fresh in every
            // pass.
            TiledExrWriter exr(image.exr, settings.width, settings.height, settings.tileSize,
                               channels.all, channels.written,
                               bakeAttributes(exrAttributes(record), request, target, image),
                               exrCompressionNamed(request.images.compression));
            Preview preview(settings, channels.all, shown);
            std::vector<MapImage> maps;
            for (const MapPlan& plan : channels.maps)
                maps.emplace_back(plan, settings.width, settings.height);
            const UvLocator texels(layout, image.rect, settings.threads);
            // Each finished tile's values go, unchanged, to the EXR, the preview frame and every
            // map, so no tile is kept after its callback.
            const BakeCounts counts = bakeTexels(
                setup, surface, {image.tile, texels}, settings, [&](const BakedTile& tile) {
                    exr.writeTile(tile.tile.column, tile.tile.row, tile.values);
                    preview.add(tile, channels.all.size());
                    const ImageTile& t = tile.tile;
                    for (MapImage& map : maps) {
                        map.add(t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0, tile.values,
                                channels.all.size());
                    }
                });
            // A failed finish() throws before this image's PNG or any of its maps is written.
            exr.finish();
            // The returned range is what the summary reports as the values of the picture's
            // darkest and brightest colours.
            const PreviewRange range = writeSecondOfPair(image.exr, [&] {
                return writePngPreview(image.png, preview.frame, shown, request.images.pngRange);
            });
            std::string mapsWritten;
            for (std::size_t m = 0; m < maps.size(); ++m) {
                // Only UDIM images (tile not 0) get the tile number in a map's path, as the unit
                // square is tile 0.
                const std::string path = image.tile != 0
                                             ? udimTilePath(channels.maps[m].path, image.tile)
                                             : channels.maps[m].path;
                maps[m].write(path);
                // The first map gets the "; maps: " prefix, and each later one is joined with ",
                // ".
                mapsWritten += (mapsWritten.empty() ? "; maps: " : ", ") + maps[m].describe(path);
            }
            total += counts;
            if (!request.quiet) {
                const std::string unprojected =
                    request.high ? ", " + std::to_string(counts.unprojectedTexels) + " unprojected"
                                 : "";
                std::fprintf(stderr, "%s: %zu texels covered, %zu padded%s; %s (%s, %g to %g)%s\n",
                             image.exr.c_str(), counts.coveredTexels, counts.paddedTexels,
                             unprojected.c_str(), image.png.c_str(), shown.name.c_str(), range.low,
                             range.high, mapsWritten.c_str());
            }
        }
    }
    const double seconds = secondsSince(start);

    // Counts every texel of every image, covered or not, so texels per second measures the whole
    // bake.
    const double texels = double(settings.width) * settings.height * double(images.size());
    if (!request.quiet) {
        std::fprintf(stderr,
                     "baked %zu image%s of %d x %d texels%s, %d samples per texel%s, %d threads, "
                     "in %.2f s: %.0f texels per second, %zu surface samples shaded\n",
                     images.size(), images.size() == 1 ? "" : "s", settings.width, settings.height,
                     projectionText(request, target).c_str(), settings.samples,
                     spreadText(request.spread).c_str(), settings.threads, seconds,
                     texels / seconds, total.samples);
    }
    if (total.unprojectedTexels > 0) {
        // With a cage the rays run from the cage to --rear, so the advice concerns the cage and
        // --rear; without one it concerns both distances.
        const std::string reach =
            request.cage ? "on the rays from the cage '" + *request.cage + "' to --rear " +
                               messageNumber(target.distances.rear) +
                               " beyond the mesh; push the cage further out or raise --rear"
                         : "within --front " + messageNumber(target.distances.front) +
                               " and --rear " + messageNumber(target.distances.rear) +
                               "; raise them or project from a cage (--cage)";
        std::fprintf(stderr,
                     "vantrel-render: warning: %zu texels of '%s' have samples that found no "
                     "surface of '%s' %s\n",
                     total.unprojectedTexels, request.mesh.c_str(), request.high->c_str(),
                     reach.c_str());
    }
    // Counted across all images, and reported after the timing summary even with --quiet.
    if (total.overlappedTexels > 0) {
        std::fprintf(stderr,
                     "vantrel-render: warning: %zu texels of '%s' lie where triangles overlap in "
                     "texture space; each took the first of them in file order\n",
                     total.overlappedTexels, request.mesh.c_str());
    }
}
