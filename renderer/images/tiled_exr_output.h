// A tiled OpenEXR image written tile by tile as the tiles are finished, in any order and from any
// thread, so that no more than the tiles in flight is ever held in memory: how a bake writes.
#pragma once

#include <ImfCompression.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frames/frame_channels.h"
#include "frames/output_channels.h"
#include "images/exr_output.h"
#include "images/whole_file.h"

class TiledExrWriter {
   public:
    // Writes into `image`, which the caller names once finish() has closed it. `layout` are the
    // channels of a tile's values, `channels` those of them written, 32-bit floats or 16-bit where
    // asked. Throws FileError when it cannot be created.
    TiledExrWriter(WholeFile& image, int width, int height, int tileSize,
                   const std::vector<FrameChannel>& layout,
                   const std::vector<OutputChannel>& channels, const ExrAttributes& attributes,
                   Imf::Compression compression = kExrCompression);
    ~TiledExrWriter();
    TiledExrWriter(const TiledExrWriter&) = delete;
    TiledExrWriter& operator=(const TiledExrWriter&) = delete;

    // Writes the tile at tile column `column` and row `row`: `values` holds layout.size() values
    // per texel, row by row, for the tile's texels (fewer at the image's right and bottom edges).
    // Throws FileError when it cannot, and for every tile after a tile that could not be written.
    void writeTile(int column, int row, const float* values);

    // Closes the image: it is whole. Throws FileError when the last of it cannot be written.
    void finish();

   private:
    struct File;
    WholeFile& image_;
    std::unique_ptr<File> file_;
    std::mutex mutex_;
    std::optional<FileError> failure_;  // the first write that failed
};
