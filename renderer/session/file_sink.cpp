/*
 * Writes each image of a job against a plan fixed once in the constructor: the EXR channels, the
 * field shown in the PNG picture and the maps. begin, add and end then make one image at a time. A
 * camera render's tiles fill a whole Frame that is written at end. A bake's tiles go straight to a
 * tiled EXR writer, a subsampled preview and per-map images. Files take their names only after all
 * of an image's writes succeed, and written_ gathers one summary per image.
 */
#include "session/file_sink.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "base/names.h"
#include "base/request_error.h"
#include "frames/output_channels.h"
#include "images/image_output.h"
#include "images/preview_frame.h"
#include "images/tiled_exr_output.h"
#include "maps/map_output.h"
#include "session/memory_check.h"
#include "session/plugin_location.h"

// What every image is written with, checked before the job starts.
struct FileSink::Plan {
    OutputRequest outputs;
    // A reference into what session.channels() returned, which must outlive the sink.
    const std::vector<FrameChannel>& channels;
    bool streamed;  // a bake's images, tile by tile
    int threads;
    std::vector<OutputChannel> written;  // into the EXR image
    // Never null after construction, because the constructor throws otherwise.
    const DeclaredField* shown;          // in the PNG picture
    // Made only when maps are asked for, and handed to planMap for each of them.
    std::unique_ptr<MapWriter> mapWriter;
    std::vector<MapPlan> maps;
};

// The image being made: streamed into its files, or kept whole until it is done. Each file is
// written under a name of its own; they take their names together once every one is whole.
struct FileSink::Image {
    JobImage image;
    ImageFilePaths paths;
    ExrAttributes attributes;
    std::unique_ptr<WholeFile> exrFile, pngFile;
    std::vector<std::unique_ptr<WholeFile>> mapFiles;
    // Present only for a camera render; add and end test it to choose between the whole and the
    // streamed path.
    std::optional<Frame> whole;
    std::unique_ptr<TiledExrWriter> exr;
    std::unique_ptr<PreviewFrame> preview;
    std::vector<MapImage> maps;

    // Every file of the image, in the order they take their names: the maps, the picture, the
    // EXR image last, so that where the EXR image is new, every file of its image is.
    void name() {
        for (auto& map : mapFiles) map->name();
        pngFile->name();
        exrFile->name();
    }
};

FileSink::FileSink(const Session& session, OutputRequest outputs)
    : plan_(std::make_unique<Plan>(Plan{std::move(outputs),
                                        session.channels(),
                                        session.isBake(),
                                        session.threads(),
                                        {},
                                        nullptr,
                                        nullptr,
                                        {}})) {
    Plan& p = *plan_;
    const Declaration& declaration = session.declaration();
    // An unknown --png-field gives null, which is reported with the shader's result names.
    p.shown = declaration.result(p.outputs.pngField);
    if (p.shown == nullptr) {
        throw RequestError(
            "--png-field: shader '" + declaration.shader + "' has no result '" +
            p.outputs.pngField + "' (its results: " +
            joinedNames(declaration.results, [](const DeclaredField& f) { return f.name; }) + ")");
    }
    p.written = outputChannels(p.channels, p.outputs.channels, p.outputs.half);
    if (!p.outputs.maps.empty()) p.mapWriter = std::make_unique<MapWriter>(mapWriterPath());
    std::size_t mapChannels = 0;
    for (const auto& [what, path] : p.outputs.maps) {
        p.maps.push_back(planMap(*p.mapWriter, p.channels, what, path, p.outputs.mapDepth,
                                 p.outputs.mapRange, p.outputs.mapDither));
        // Summed so that the memory checks below count the maps' channels too.
        mapChannels += p.maps.back().channels.size();
    }

    // What is held at once: a camera render's frame whole with its half channels and maps; a
    // bake's picture of every k-th texel, and each map whole, for one image at a time.
    const auto [width, height] = std::visit(
        [](const auto& request) {
            return std::pair{request.width, request.height};
        },
        session.request());
    // Example: 1000x1000 with four frame channels, two map channels and one half channel needs 1e6
    // × (6×4 + 2 + 3) = 29 MB.
    if (!p.streamed) {
        const auto halves = std::size_t(std::count_if(
            p.written.begin(), p.written.end(), [](const OutputChannel& c) { return c.half; }));
        checkFrameFitsInMemory(width, height, p.channels.size() + mapChannels, halves);
    } else {
        // Two separate checks, not a sum: the preview frame of the session's channels at the
        // preview's step, and one full-size image of the map channels.
        const int step = PreviewFrame::step(width, height);
        checkFrameFitsInMemory(PreviewFrame::sizeOf(width, step),
                               PreviewFrame::sizeOf(height, step), p.channels.size(), 0);
        if (mapChannels > 0) checkFrameFitsInMemory(width, height, mapChannels, 0);
    }
}

FileSink::~FileSink() = default;

namespace {

// How small a lossless compression can make data at best: OpenEXR's run-length coding keeps two
// bytes of every run of up to 128; deflate (ZIP, PNG, TIFF) and PIZ at most about a thousandth.
double leastFractionOf(Imf::Compression compression) {
    switch (compression) {
        case Imf::NO_COMPRESSION: return 1.0;
        case Imf::RLE_COMPRESSION: return 1.0 / 64.0;
        // Any other compression takes the deflate bound.
        default: return 1.0 / 1032.0;
    }
}

}  // namespace

// Sizes each file from the image's dimensions alone, before any is written: 2 or 4 bytes a texel
// per EXR channel, three bytes a pixel of the picture, and each map's bits per channel. Example:
// 1024x1024 with three float channels and one half channel gives 1048576 × 14 = 14680064 raw EXR
// bytes.
std::vector<FileSink::PlannedFile> FileSink::plannedFiles(const JobImage& image) const {
    const Plan& p = *plan_;
    const ImageFilePaths paths = imageFilePaths(p.outputs, image);
    const double texels = double(image.width) * double(image.height);
    double exrBytes = 0.0;
    for (const OutputChannel& c : p.written) exrBytes += texels * (c.half ? 2.0 : 4.0);
    std::vector<PlannedFile> files = {
        {paths.exr, exrBytes,
         exrBytes * leastFractionOf(exrCompressionNamed(p.outputs.compression))}};
    // Only a bake's picture is subsampled; a camera render's uses step 1.
    const int step = p.streamed ? PreviewFrame::step(image.width, image.height) : 1;
    const double pictureBytes = 3.0 * PreviewFrame::sizeOf(image.width, step) *
                                double(PreviewFrame::sizeOf(image.height, step));
    // PNG and map files take the deflate bound whatever the EXR compression is.
    files.push_back({paths.png, pictureBytes, pictureBytes / 1032.0});
    for (std::size_t m = 0; m < p.maps.size(); ++m) {
        const double bytes = texels * double(p.maps[m].channels.size()) * p.maps[m].bits / 8.0;
        files.push_back({paths.maps[m], bytes, bytes / 1032.0});
    }
    return files;
}

std::vector<bool> FileSink::channelsRead(const std::vector<FrameChannel>& channels) const {
    const Plan& p = *plan_;
    std::vector<bool> read(channels.size(), false);
    // `read` is sized by the argument, while these indices come from the plan's channels, so the
    // two lists must match.
    for (const OutputChannel& c : p.written) read[c.index] = true;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // Every channel of the shown field's group and every coverage channel is read for the
        // picture.
        if (channels[c].group == p.shown->name ||
            channels[c].source == FrameChannel::Source::kCoverage)
            read[c] = true;
    }
    for (const MapPlan& map : p.maps) {
        for (std::size_t c : map.channels) read[c] = true;
    }
    return read;
}

void FileSink::abandon() {
    image_.reset();
}

const OutputRequest& FileSink::outputs() const {
    return plan_->outputs;
}

std::size_t FileSink::exrChannelCount() const {
    return plan_->written.size();
}

const DeclaredField& FileSink::shownField() const {
    return *plan_->shown;
}

void FileSink::begin(const JobImage& job, const ExrAttributes& attributes) {
    const Plan& p = *plan_;
    // A previous image that never reached end is dropped before the new one's memory is taken.
    image_.reset();
    auto image = std::make_unique<Image>();
    image->image = job;
    image->paths = imageFilePaths(p.outputs, job);
    image->attributes = attributes;
    image->exrFile = std::make_unique<WholeFile>(FileError::File::kExrImage, image->paths.exr);
    image->pngFile = std::make_unique<WholeFile>(FileError::File::kPngImage, image->paths.png);
    for (const std::string& path : image->paths.maps)
        image->mapFiles.push_back(std::make_unique<WholeFile>(FileError::File::kMap, path));
    if (!p.streamed) {
        image->whole.emplace(job.width, job.height, p.channels);
    } else {
        // The tiled EXR writer is opened onto exrFile here, so a bake's EXR image is written from
        // its first tile on.
        image->exr = std::make_unique<TiledExrWriter>(
            *image->exrFile, job.width, job.height, kBakeTileSize, p.channels, p.written,
            attributes, exrCompressionNamed(p.outputs.compression));
        image->preview =
            std::make_unique<PreviewFrame>(job.width, job.height, p.channels, *p.shown);
        for (const MapPlan& plan : p.maps) image->maps.emplace_back(plan, job.width, job.height);
    }
    // Installed only once fully built: if anything above throws, image_ stays empty.
    image_ = std::move(image);
}

void FileSink::add(const FinishedTile& finished) {
    // Needs an image that was begun and not yet ended.
    Image& image = *image_;
    const ImageTile& t = finished.tile;
    if (image.whole) {
        image.whole->place(t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0, finished.values);
        return;
    }
    // A bake's tile goes straight into the EXR image by its column and row, then into the preview
    // and every map; the tile's values are not kept.
    image.exr->writeTile(t.column, t.row, finished.values);
    image.preview->add(t.x0, t.y0, t.x1, t.y1, finished.values);
    for (MapImage& map : image.maps)
        map.add(t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0, finished.values, plan_->channels.size());
}

void FileSink::end(const JobImage&, const ImageCounts&) {
    const Plan& p = *plan_;
    Image& image = *image_;
    Written written{image.image.tile, image.paths, {}, {}};
    const auto start = std::chrono::steady_clock::now();
    if (image.whole) {
        const Frame& frame = *image.whole;
        const ImageFiles files{p.written, image.attributes,
                               exrCompressionNamed(p.outputs.compression), p.shown,
                               p.outputs.pngRange};
        written.pngRange = writeImages(frame, files, *image.exrFile, *image.pngFile, p.threads);
        // One map at a time, each taken from the frame.
        for (std::size_t m = 0; m < p.maps.size(); ++m) {
            MapImage map(p.maps[m], frame.width, frame.height);
            map.add(0, 0, frame.width, frame.height, frame.values.data(), frame.channels.size());
            map.write(*image.mapFiles[m]);
            written.maps.push_back(map.describe(image.paths.maps[m]));
        }
    } else {
        image.exr->finish();
        // The picture is written from the preview's frame, not from full-resolution values.
        written.pngRange =
            writePngPreview(*image.pngFile, image.preview->frame(), *p.shown, p.outputs.pngRange);
        for (std::size_t m = 0; m < image.maps.size(); ++m) {
            image.maps[m].write(*image.mapFiles[m]);
            written.maps.push_back(image.maps[m].describe(image.paths.maps[m]));
        }
    }
    // Reached only when every write succeeded. A throw above leaves every file unnamed and the
    // image held until abandon or the next begin.
    image.name();
    // Only a camera render's writing is timed, because a bake's happens in add as the tiles
    // arrive.
    if (image.whole) {
        writeSeconds_ +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    written_.push_back(std::move(written));
    image_.reset();
}
