/*
 * Implements Session by keeping everything in a private State: the request, the hosted plug-in,
 * the channels it declares, the warnings, and what preparation builds. The constructor hosts the
 * plug-in. images() prepares once, either for a camera render (scene, cameras, one image or one
 * per turntable frame) or for a bake (models loaded into a BakeTarget, one image per tile). run()
 * prepares if needed, then for each image hosts its scene, opens the sink with the image's
 * attributes, shades its tiles into the sink and ends the image. Warnings gather across
 * preparation and runs until takeWarnings empties them.
 */
#include "session/session.h"

#include <chrono>
#include <optional>
#include <utility>

#include "base/file_error.h"
#include "base/names.h"
#include "base/request_error.h"
#include "hosting/builtin_shaders.h"
#include "hosting/hosted_scene.h"
#include "hosting/plugin_host.h"
#include "hosting/vantrel_shader.h"
#include "scene/default_scene.h"
#include "scene/mesh_file.h"
#include "scene/mesh_scene.h"
#include "scene/uv_sets.h"
#include "session/job_record.h"
#include "sources/bake/bake_images.h"
#include "sources/bake/bake_target.h"
#include "sources/camera/camera_render.h"
#include "sources/probe_cone.h"

namespace {

// The plug-in the request names, hosted, with the renderer's defaults (vantrel_shader.h) and then
// the request's settings and connections applied in order.
std::unique_ptr<PluginHost> hostPlugin(const ShaderRequest& shader) {
    // The renderer defaults go on first so the request's settings come after them; connections
    // follow all settings.
    auto host = std::make_unique<PluginHost>(shader.pluginPath(), shader.declarationPath());
    ShaderInstance& instance = host->instance();
    applyRendererDefaults(instance);
    for (const auto& [name, value] : shader.settings) instance.set(name, value);
    for (const auto& [name, connected] : shader.connections)
        instance.connect(name, parseBuiltinShader(connected));
    return host;
}

// A model's objects: read from its file, or as given (handed over, leaving the model given and
// empty, so that messages still call it by its name).
std::vector<SceneObject> loadModel(ModelRequest& model) {
    // std::exchange moves the objects out and leaves an engaged but empty vector, so loading the
    // same model again would yield no objects.
    if (model.objects) return std::exchange(*model.objects, {});
    return loadMeshFile(model.file);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Everything a Session keeps between calls. Fields after prepared are filled by prepareRender or
// prepareBake; which ones are set tells a render (cameras, scene) from a bake (target).
struct Session::State {
    JobRequest request;
    std::unique_ptr<PluginHost> host;
    std::vector<FrameChannel> channels;
    std::vector<std::string> warnings;

    // Set only after preparation returns, so a preparation that throws leaves it false.
    bool prepared = false;
    std::vector<JobImage> images;
    // A camera render: the scene, until hosted, and each image's camera.
    std::optional<Scene> scene;
    std::vector<uint32_t> sightLabels;  // what the plug-in's rays see (ray_tracer.h)
    std::vector<Camera> cameras;
    std::unique_ptr<HostedScene> hosted;
    // The index of the image whose scene hosted holds; meaningful only while hosted is non-null.
    std::size_t hostedImage = 0;
    // A bake: what its samples are shaded on.
    std::unique_ptr<BakeTarget> target;

    // Both request alternatives convert to const JobSettings&, so either kind yields its common
    // settings.
    const JobSettings& settings() const {
        return std::visit([](const auto& s) -> const JobSettings& { return s; }, request);
    }
    // std::get throws if the request is the other kind; callers first check target or isBake().
    RenderRequest& render() { return std::get<RenderRequest>(request); }
    BakeRequest& bake() { return std::get<BakeRequest>(request); }

    void prepareRender();
    void prepareBake();
    const HostedScene& hostedScene(std::size_t image);
    ExrAttributes attributes(std::size_t image) const;
    std::string what() const;
    std::string reach() const;
    // A bake's image that covers no texel is an error, not an empty image: throws RequestError
    // saying why.
    void refuseEmpty(const JobImage& image, const ImageCounts& counts) const;
    void addRunWarnings(const ImageCounts& total);
};

void Session::State::prepareRender() {
    RenderRequest& r = render();
    CameraView view;
    // Without a model, the built-in scene and its view are used; the ground and framing settings
    // below don't apply.
    if (!r.model) {
        scene = defaultScene();
        view = defaultSceneView();
    } else {
        std::vector<SceneObject> objects = loadModel(*r.model);
        chooseUvSet(objects, 0, r.model->label());
        // Errors from bounding, building or framing the mesh are rethrown as a FileError naming
        // the model; errors from loadModel above propagate as they are.
        try {
            const BoundingSphere bounds = boundingSphere(objects);
            scene = meshScene(std::move(objects), bounds, r.ground);
            // The aspect is width over height: 1920 by 1080 gives about 1.778.
            const double fov = r.camera.verticalFovDegrees.value_or(kModelFovDegrees);
            view = framingView(bounds, r.camera.target.value_or(bounds.centre), fov,
                               double(r.width) / double(r.height));
        } catch (const std::runtime_error& e) {
            throw FileError(FileError::File::kMesh, r.model->label(), e.what());
        }
    }
    sightLabels = ::sightLabels(scene->objects, r.raysSee);
    // A still image has frame 0, which leaves its file paths unnumbered.
    if (r.frames <= 0) {
        cameras = {placeCamera(view, r.camera)};
        images = {JobImage{0, 0, r.width, r.height}};
        return;
    }
    // frameList picks a subset of frames; empty means all of them, 1 through frames.
    std::vector<int> frames = r.frameList;
    if (frames.empty()) {
        for (int k = 1; k <= r.frames; ++k) frames.push_back(k);
    }
    for (int k : frames) {
        if (k < 1 || k > r.frames) {
            throw RequestError("frame " + std::to_string(k) + " is not one of the turntable's " +
                               std::to_string(r.frames) + " frames");
        }
        CameraRequest turned = r.camera;
        // Adds to the request's own angle. With 8 frames, frame 3 turns 2 × 45 = 90 degrees
        // further.
        turned.turntableDegrees += double(k - 1) * 360.0 / double(r.frames);
        cameras.push_back(placeCamera(view, turned));
        images.push_back(JobImage{0, k, r.width, r.height});
    }
}

// A cage is read only when a high model is given; the low mesh uses the requested UV set and must
// have texture coordinates, while high and cage models use set 0.
void Session::State::prepareBake() {
    BakeRequest& b = bake();
    BakeModels models;
    models.lowName = b.mesh.label();
    models.low = loadModel(b.mesh);
    chooseUvSet(models.low, b.uvSet, models.lowName);
    requireTextureCoordinates(models.low, models.lowName);
    if (b.high) {
        models.highName = b.high->label();
        models.high = loadModel(*b.high);
        chooseUvSet(*models.high, 0, models.highName);
        if (b.cage) {
            models.cageName = b.cage->label();
            models.cage = loadModel(*b.cage);
            chooseUvSet(*models.cage, 0, models.cageName);
        }
    }
    models.front = b.front;
    models.rear = b.rear;
    models.defaultFraction = BakeRequest::kProjectionFraction;
    models.matchNames = b.matchNames;
    models.raysSee = b.raysSee;
    // BakeTarget may add warnings of its own to the shared list while it is built.
    target = std::make_unique<BakeTarget>(std::move(models), warnings);
    if (const std::size_t flat = target->layout().flatTriangles; flat > 0) {
        warnings.push_back(std::to_string(flat) + " triangles of '" + b.mesh.label() +
                           "' have no area in space (each a line or a point) and are left out");
    }
    // One image per bake image, each with frame 0, its tile and its rectangle of texture space.
    for (const BakeImage& image :
         bakeImages(target->layout(), b.udim, b.tiles, b.mesh.label(), warnings))
        images.push_back({image.tile, 0, b.width, b.height, image.rect});
}

const HostedScene& Session::State::hostedScene(std::size_t image) {
    if (target) return target->host(host->instance());
    // The internal space is the image's camera's: a turntable's frames each get a scene of their
    // own, placed against their camera, so that a frame's numbers are the same whichever process
    // renders it, alone or with the others.
    if (!hosted || hostedImage != image) {
        // The previous hosted scene is freed before the next is built, so two are never held
        // together.
        hosted.reset();
        Scene placed;
        // Every image but the last gets a copy; the last takes the scene itself and leaves it
        // moved-from.
        if (image + 1 < images.size()) {
            placed = *scene;  // the later frames need it again
        } else {
            placed = std::move(*scene);
        }
        hosted = std::make_unique<HostedScene>(std::move(placed), cameras[image].cameraToWorld,
                                               host->instance(), nullptr, sightLabels);
        hostedImage = image;
    }
    return *hosted;
}

ExrAttributes Session::State::attributes(std::size_t image) const {
    if (!target) {
        const RenderRequest& r = std::get<RenderRequest>(request);
        // The ground flag is true only for a model with ground; the built-in scene reports no
        // ground. A bake always passes false and the target's camera, then adds its projection
        // distances and tile.
        return jobAttributes(*host, r, r.model ? r.model->label() : "built-in", r.model && r.ground,
                             cameras[image]);
    }
    const BakeRequest& b = std::get<BakeRequest>(request);
    ExrAttributes attributes = jobAttributes(*host, b, b.mesh.label(), false, target->camera());
    addBakeAttributes(attributes, b, target->distances(), images[image].tile);
    return attributes;
}

// The progress label, e.g. "rendering" plus the spread text, or "baking…, onto 'HIGH'" for a bake
// onto another model.
std::string Session::State::what() const {
    const JobSettings& s = settings();
    if (!target) return "rendering" + spreadText(s.spread);
    const BakeRequest& b = std::get<BakeRequest>(request);
    return "baking" + spreadText(s.spread) +
           (b.high ? ", onto '" + b.high->label() + "'" : std::string());
}

// Where a bake onto HIGH looked for it, and what to change: "within --front 0.02 and --rear
// 0.02; raise them or project from a cage (--cage)".
std::string Session::State::reach() const {
    const BakeRequest& b = std::get<BakeRequest>(request);
    const ProjectionDistances& d = target->distances();
    return b.cage ? "on the rays from the cage '" + b.cage->label() + "' to --rear " +
                        messageNumber(d.rear) +
                        " beyond the mesh; push the cage further out or raise --rear"
                  : "within --front " + messageNumber(d.front) + " and --rear " +
                        messageNumber(d.rear) + "; raise them or project from a cage (--cage)";
}

// Renders and bakes that cover at least one texel return at once.
void Session::State::refuseEmpty(const JobImage& image, const ImageCounts& counts) const {
    if (!target || counts.covered > 0) return;
    const BakeRequest& b = std::get<BakeRequest>(request);
    const std::string which =
        image.tile != 0 ? "tile " + std::to_string(image.tile) + " of '" + b.mesh.label() + "'"
                        : "'" + b.mesh.label() + "'";
    // Texels whose samples missed the high model are blamed on the projection reach; otherwise no
    // sample position fell inside any triangle.
    if (counts.unprojected > 0) {
        throw RequestError("the bake of " + which + " covers no texel: the samples of " +
                           std::to_string(counts.unprojected) + " texels found no surface of '" +
                           b.high->label() + "' " + reach());
    }
    throw RequestError("the bake of " + which + " covers no texel: its triangles hold no sample " +
                       "position of any texel; raise --resolution or --samples");
}

// Warnings come from the run's totals over all images, so each is pushed once per run.
void Session::State::addRunWarnings(const ImageCounts& total) {
    if (!target) return;
    const BakeRequest& b = std::get<BakeRequest>(request);
    if (total.unprojected > 0) {
        warnings.push_back(std::to_string(total.unprojected) + " texels of '" + b.mesh.label() +
                           "' have samples that found no surface of '" + b.high->label() + "' " +
                           reach());
    }
    if (total.overlapped > 0) {
        warnings.push_back(std::to_string(total.overlapped) + " texels of '" + b.mesh.label() +
                           "' lie where triangles overlap in texture space; each took the first "
                           "of them in file order");
    }
}

// The request is moved in first because settings() reads it; the channels come from the hosted
// plug-in's declaration.
Session::Session(JobRequest request) : s_(std::make_unique<State>()) {
    s_->request = std::move(request);
    s_->host = hostPlugin(s_->settings().shader);
    s_->channels = frameChannels(s_->host->declaration());
}

Session::~Session() = default;

const JobRequest& Session::request() const {
    return s_->request;
}
bool Session::isBake() const {
    return std::holds_alternative<BakeRequest>(s_->request);
}
const PluginHost& Session::host() const {
    return *s_->host;
}
const Declaration& Session::declaration() const {
    return s_->host->declaration();
}
const std::vector<FrameChannel>& Session::channels() const {
    return s_->channels;
}
int Session::threads() const {
    return s_->settings().renderThreads();
}

// Lazy preparation: the first call does the work, and later calls return the kept images.
const std::vector<JobImage>& Session::images() {
    if (!s_->prepared) {
        if (isBake()) {
            s_->prepareBake();
        } else {
            s_->prepareRender();
        }
        s_->prepared = true;
    }
    return s_->images;
}

ProjectionDistances Session::projectionDistances() const {
    return s_->target ? s_->target->distances() : ProjectionDistances{};
}

// A bake answers through its target; a render's pointer is null until run() hosts a scene.
const HostedScene* Session::hostedScene() const {
    return s_->target ? s_->target->hosted() : s_->hosted.get();
}

std::vector<std::string> Session::takeWarnings() {
    return std::exchange(s_->warnings, {});
}

JobResult Session::run(TileSink& sink, const RunControl& control) {
    // Checked between images; inside an image, run.stop lets the tile runner stop between tiles.
    const auto stopIfAsked = [&] {
        if (control.stop != nullptr && control.stop->load()) throw RunStopped();
    };
    images();
    stopIfAsked();
    State& s = *s_;
    const JobSettings& settings = s.settings();
    const PluginHost& host = *s.host;

    JobResult result;
    result.threads = settings.renderThreads();
    const std::string what = s.what();
    TileRun run;
    run.tileSize = s.target ? kBakeTileSize : kCameraTileSize;
    run.threads = result.threads;
    run.progress = control.progressBar;
    run.what = what.c_str();
    run.stop = control.stop;
    std::size_t totalTiles = 0;
    // Tiles are summed over all images up front so progress counts across the whole job; run's
    // width and height are set here only to compute each count.
    for (const JobImage& image : s.images) {
        run.width = image.width;
        run.height = image.height;
        totalTiles += std::size_t(run.tileCount());
    }
    std::atomic<std::size_t> tilesDone{0};
    if (control.progress) {
        // Atomic because tileDone is called from the render threads; ++ hands the new count to the
        // callback.
        run.tileDone = [&] { control.progress(++tilesDone, totalTiles); };
    }
    const TileDone add = [&](const FinishedTile& tile) { sink.add(tile); };
    const std::vector<bool> read = sink.channelsRead(s.channels);
    const ProbeCone cone(settings.spread, settings.samples);

    double seconds = 0.0;
    for (std::size_t i = 0; i < s.images.size(); ++i) {
        const JobImage& image = s.images[i];
        // The scene is hosted before the stop check, so a stop requested during hosting is seen
        // right after.
        const RenderContext& context = s.hostedScene(i).context();
        stopIfAsked();
        const auto start = std::chrono::steady_clock::now();
        const PluginLifetime lifetime(*s.host, context);
        // A replacement shader is built per image from that image's context; when the control has
        // none, the plug-in's shader is used.
        const std::unique_ptr<SampleShader> replacement =
            control.shader ? control.shader(context, host.instance()) : nullptr;
        const ShadingSetup setup{context,
                                 replacement ? *replacement : host.shader(),
                                 host.declaration().resultSize,
                                 s.channels,
                                 settings.samples,
                                 &cone,
                                 &read};
        // Reset for this image, since the tile count loop left them at the last image's size.
        run.width = image.width;
        run.height = image.height;
        // The sink is opened before shading, with attributes built for this image.
        sink.begin(image, s.attributes(i));
        ImageCounts counts;
        double shadingSeconds = 0.0;
        if (s.target) {
            // The locator is built before the shading clock starts, so shadingSeconds leaves it
            // out.
            const UvLocator texels(s.target->layout(), image.rect, run.threads);
            const auto shading = std::chrono::steady_clock::now();
            counts = bakeTexels(setup, {s.target->layout(), s.target->projection()},
                                {image.tile, texels}, s.bake().padding, run, add);
            shadingSeconds = secondsSince(shading);
        } else {
            const auto shading = std::chrono::steady_clock::now();
            counts = renderTiles(setup, s.cameras[i], run, add);
            shadingSeconds = secondsSince(shading);
        }
        // Checked before end, so an empty bake image throws without the sink ending it.
        s.refuseEmpty(image, counts);
        sink.end(image, counts);
        // From before the plug-in lifetime to after the sink's end: set-up and sink work included,
        // unlike shadingSeconds.
        seconds += secondsSince(start);
        result.images.push_back({image, counts, shadingSeconds});
        result.total += counts;
        // Called once the sink has ended the image, with the entry just recorded.
        if (control.imageDone) control.imageDone(result.images.back());
    }
    result.seconds = seconds;
    s.addRunWarnings(result.total);
    return result;
}
