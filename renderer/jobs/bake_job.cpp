#include "bake_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "exr_output.h"
#include "frame.h"
#include "frame_channels.h"
#include "image_output.h"
#include "image_size.h"
#include "job_setup.h"
#include "mesh_file.h"
#include "mesh_scene.h"
#include "output_channels.h"
#include "png_preview.h"
#include "render_record.h"
#include "texel_baker.h"
#include "tiled_exr_output.h"
#include "udim_tiles.h"
#include "uv_layout.h"

namespace {

// The PNG picture of a bake is at most this many pixels across: every k-th texel of each k x k
// block, so that its memory stays small whatever the resolution.
constexpr int kLargestPreview = 1024;

// One image of the bake: a UDIM tile, or the unit square without --udim (tile 0).
struct BakeImage {
    int tile;
    UvRect rect;
    std::string exr, png;
};

std::vector<BakeImage> bakeImages(const Options& options, const UvLayout& layout,
                                  const std::string& mesh) {
    std::vector<BakeImage> images;
    if (!options.bake.udim) {
        const UvRect unit{0.0, 0.0, 1.0, 1.0};
        std::size_t outside = 0;
        for (const UvTriangle& t : layout.triangles) outside += overlaps(t, unit) ? 0 : 1;
        if (outside == layout.triangles.size()) {
            throw std::runtime_error("no triangle of the mesh file '" + mesh +
                                     "' lies in texture space [0, 1] x [0, 1]; bake with --udim "
                                     "for tiles beyond it");
        }
        if (outside > 0) {
            std::fprintf(stderr,
                         "vantrel-render: warning: %zu triangles of '%s' lie outside texture space "
                         "[0, 1] x [0, 1] and are left out (--udim bakes them into tiles)\n",
                         outside, mesh.c_str());
        }
        images.push_back({0, unit, options.exr, options.png});
        return images;
    }
    const std::vector<int> holding = udimTilesWithTriangles(layout);
    std::vector<int> chosen = holding;
    if (!options.bake.tiles.empty()) {
        chosen.clear();
        for (int tile : options.bake.tiles) {
            if (std::binary_search(holding.begin(), holding.end(), tile)) chosen.push_back(tile);
        }
    }
    if (chosen.empty()) {
        std::string list;
        for (int tile : holding) list += (list.empty() ? "" : ", ") + std::to_string(tile);
        throw std::runtime_error("--tiles selects no tile that holds triangles of '" + mesh +
                                 "' (tiles with triangles: " + (list.empty() ? "none" : list) +
                                 ")");
    }
    for (int tile : chosen) {
        images.push_back({tile, udimTileRect(tile), udimTilePath(options.exr, tile),
                          udimTilePath(options.png, tile)});
    }
    return images;
}

// The texture-space layout of every mesh of the file that has texture coordinates.
UvLayout uvLayoutOf(const std::vector<SceneObject>& objects, const std::string& mesh) {
    std::vector<UvMesh> meshes;
    for (uint32_t i = 0; i < objects.size(); ++i) {
        const auto* m = std::get_if<TriangleMesh>(&objects[i].shape);
        if (m != nullptr && !m->uvs.empty()) meshes.push_back({i, &m->uvs, &m->triangles});
    }
    if (meshes.empty()) {
        throw std::runtime_error("the mesh file '" + mesh +
                                 "' has no texture coordinates: a bake fills its texture space");
    }
    UvLayout layout = makeUvLayout(meshes);
    if (layout.triangles.empty()) {
        throw std::runtime_error("the texture coordinates of the mesh file '" + mesh +
                                 "' have no area: every triangle's image in texture space is a "
                                 "line or a point");
    }
    return layout;
}

// The PNG picture takes every `step`-th texel of each row and column.
int previewStep(const BakeSettings& s) {
    return std::max(1, (std::max(s.width, s.height) + kLargestPreview - 1) / kLargestPreview);
}
int previewSize(int texels, int step) {
    return (texels + step - 1) / step;
}

// The PNG picture's frame: the shown field's channels and coverage, every step-th texel.
struct Preview {
    int step;
    std::vector<std::size_t> from;  // the bake channel of each preview channel
    Frame frame;

    Preview(const BakeSettings& s, const std::vector<FrameChannel>& channels,
            const DeclaredField& shown)
        : step(previewStep(s)),
          frame(previewSize(s.width, step), previewSize(s.height, step),
                previewChannels(channels, shown, from)) {}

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

ExrAttributes bakeAttributes(ExrAttributes attributes, const Options& options,
                             const BakeImage& image) {
    attributes.push_back({"vantrel/bake/resolution", std::to_string(options.bake.width) + "x" +
                                                         std::to_string(options.bake.height)});
    attributes.push_back({"vantrel/bake/padding", std::to_string(options.bake.padding)});
    if (image.tile != 0)
        attributes.push_back({"vantrel/bake/udimTile", std::to_string(image.tile)});
    return attributes;
}

}  // namespace

void runBakeJob(const Options& options) {
    requirePluginFile(options);
    const Declaration declaration = readDeclaration(declarationPath(options));
    ShaderInstance instance(declaration);
    applySettings(options, instance);
    const DeclaredField& shown = previewField(declaration, options.pngField);
    const std::vector<FrameChannel> channels = frameChannels(declaration);
    const std::vector<OutputChannel> written =
        outputChannels(channels, options.channels, options.half);

    BakeSettings settings;
    settings.width = options.bake.width;
    settings.height = options.bake.height;
    settings.samples = options.samples;
    settings.padding = options.bake.padding;
    settings.threads = renderThreads(options);
    settings.progress = !options.quiet;
    // What the bake holds at once: a tile of every channel per thread, and the PNG picture.
    const int step = previewStep(settings);
    checkFrameFitsInMemory(previewSize(settings.width, step), previewSize(settings.height, step),
                           channels.size(), 0);

    const std::string& meshPath = *options.mesh;
    std::vector<SceneObject> objects = loadMeshFile(meshPath);
    const UvLayout layout = uvLayoutOf(objects, meshPath);
    const std::vector<BakeImage> images = bakeImages(options, layout, meshPath);

    // The camera frames the model as in a camera render; it sets what camera space is.
    Scene scene;
    try {
        const BoundingSphere bounds = boundingSphere(objects);
        scene = meshScene(std::move(objects), false);
        scene.camera =
            placeCamera(framingView(bounds, bounds.centre, kModelFovDegrees, 1.0), CameraRequest{});
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot use the mesh file '" + meshPath + "': " + e.what());
    }
    const ShaderPlugin plugin(pluginPath(options), declaration);
    const RenderSpaces spaces = RenderSpaces::forScene(scene);
    const RayTracer tracer(scene, spaces.worldToInternal());
    const RenderContext context{&scene, &tracer, &spaces, &instance};
    const PluginSampleShader shader(plugin, instance.parameters(), declaration.resultSize);
    const RenderRecord record{
        pluginPath(options), plugin.version, declaration.path, meshPath,           false,
        options.samples,     scene.camera,   &instance,        options.connections};

    const auto start = std::chrono::steady_clock::now();
    BakeCounts total;
    {
        const PluginLifetime lifetime(plugin, instance, context);
        for (const BakeImage& image : images) {
            makeParentDirectory(image.exr);
            makeParentDirectory(image.png);
            TiledExrWriter exr(image.exr, settings.width, settings.height, settings.tileSize,
                               channels, written,
                               bakeAttributes(exrAttributes(record), options, image),
                               exrCompressionNamed(options.compression));
            Preview preview(settings, channels, shown);
            const BakeCounts counts =
                bakeTexels(context, shader, declaration.resultSize, layout, image.rect, channels,
                           settings, [&](const BakedTile& tile) {
                               exr.writeTile(tile.tile.column, tile.tile.row, tile.values);
                               preview.add(tile, channels.size());
                           });
            exr.finish();
            const PreviewRange range =
                writePngPreview(image.png, preview.frame, shown, options.pngRange);
            total += counts;
            if (!options.quiet) {
                std::fprintf(stderr, "%s: %zu texels covered, %zu padded; %s (%s, %g to %g)\n",
                             image.exr.c_str(), counts.coveredTexels, counts.paddedTexels,
                             image.png.c_str(), shown.name.c_str(), range.low, range.high);
            }
        }
    }
    const double seconds = secondsSince(start);

    const double texels = double(settings.width) * settings.height * double(images.size());
    if (!options.quiet) {
        std::fprintf(stderr,
                     "baked %zu image%s of %d x %d texels, %d samples per texel, %d threads, in "
                     "%.2f s: %.0f texels per second, %zu surface samples shaded\n",
                     images.size(), images.size() == 1 ? "" : "s", settings.width, settings.height,
                     settings.samples, settings.threads, seconds, texels / seconds, total.samples);
    }
    if (total.overlappedTexels > 0) {
        std::fprintf(stderr,
                     "vantrel-render: warning: %zu texels of '%s' lie where triangles overlap in "
                     "texture space; each took the first of them in file order\n",
                     total.overlappedTexels, meshPath.c_str());
    }
}
