#include "images/tiled_exr_output.h"

#include <ImfFrameBuffer.h>
#include <ImfTiledOutputFile.h>
#include <half.h>

#include <optional>

struct TiledExrWriter::File {
    ExrFileStream out;
    std::optional<Imf::TiledOutputFile> file;
    const std::vector<FrameChannel>& layout;
    std::vector<OutputChannel> channels;
    std::vector<half> halves;  // a tile's half channels, converted before they are written
    File(WholeFile& image, const Imf::Header& header, const std::vector<FrameChannel>& l,
         const std::vector<OutputChannel>& c)
        : out(image), layout(l), channels(c) {
        file.emplace(out.stream(), header);
    }
};

TiledExrWriter::TiledExrWriter(WholeFile& image, int width, int height, int tileSize,
                               const std::vector<FrameChannel>& layout,
                               const std::vector<OutputChannel>& channels,
                               const ExrAttributes& attributes, Imf::Compression compression)
    : image_(image) {
    try {
        Imf::Header header = exrHeader(width, height, layout, channels, attributes, compression);
        // Tiles go to the file in the order they are finished; the file's offsets say where.
        header.lineOrder() = Imf::RANDOM_Y;
        header.setTileDescription(Imf::TileDescription(tileSize, tileSize, Imf::ONE_LEVEL));
        file_ = std::make_unique<File>(image_, header, layout, channels);
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& e) {
        throw image_.failure(e.what());
    }
}

// The file is closed before WholeFile removes what was written of it.
TiledExrWriter::~TiledExrWriter() {
    file_.reset();
}

void TiledExrWriter::writeTile(int column, int row, const float* values) {
    std::lock_guard lock(mutex_);
    // After a failed write OpenEXR's tile buffers are in no state to take another (a second
    // writer would wait for a buffer the failed one never gave back): every later tile fails the
    // same way, at once.
    if (failure_) throw *failure_;
    File& f = *file_;
    const Imath::Box2i box = f.file->dataWindowForTile(column, row);
    const std::size_t width = std::size_t(box.max.x - box.min.x + 1);
    const std::size_t texels = width * std::size_t(box.max.y - box.min.y + 1);
    const std::size_t texelStride = sizeof(float) * f.layout.size();
    std::size_t halfChannels = 0;
    for (const OutputChannel& channel : f.channels) halfChannels += channel.half ? 1 : 0;
    f.halves.resize(halfChannels * texels);
    // Slices addressed from the tile's own corner, so that the buffers hold this tile alone.
    Imf::FrameBuffer buffer;
    std::size_t nextHalf = 0;
    for (const OutputChannel& channel : f.channels) {
        const std::string& name = f.layout[channel.index].name;
        if (channel.half) {
            half* h = f.halves.data() + nextHalf++ * texels;
            for (std::size_t t = 0; t < texels; ++t)
                h[t] = values[t * f.layout.size() + channel.index];
            buffer.insert(name, Imf::Slice(Imf::HALF, reinterpret_cast<char*>(h), sizeof(half),
                                           sizeof(half) * width, 1, 1, 0.0, true, true));
        } else {
            char* base = reinterpret_cast<char*>(const_cast<float*>(values) + channel.index);
            buffer.insert(name, Imf::Slice(Imf::FLOAT, base, texelStride, texelStride * width, 1, 1,
                                           0.0, true, true));
        }
    }
    try {
        f.file->setFrameBuffer(buffer);
        f.file->writeTile(column, row);
    } catch (const std::exception& e) {
        failure_ = FileError(FileError::File::kExrImage, image_.path(), e.what());
        throw *failure_;
    }
}

void TiledExrWriter::finish() {
    std::lock_guard lock(mutex_);
    if (failure_) throw *failure_;
    file_->file.reset();  // writes the table of tiles
    file_->out.close();
    file_.reset();
}
