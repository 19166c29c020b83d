// A tiled OpenEXR image written tile by tile as the tiles are finished, in any order and from any
// thread, so that no more than the tiles in flight is ever held in memory: how a bake writes.
#pragma once

#include <ImfCompression.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frames/frame_channels.h"
#include "frames/output_channels.h"
#include "images/exr_output.h"
#include "images/whole_file.h"

class TiledExrWriter {
   public:
    // `layout` are the channels of a tile's values, `channels` those of them written, 32-bit
    // floats or 16-bit where asked. Throws FileError when it cannot be created.
    TiledExrWriter(const std::string& path, int width, int height, int tileSize,
                   const std::vector<FrameChannel>& layout,
                   const std::vector<OutputChannel>& channels, const ExrAttributes& attributes,
                   Imf::Compression compression = kExrCompression);
    // Without finish(), the unfinished image is removed.
    ~TiledExrWriter();
    TiledExrWriter(const TiledExrWriter&) = delete;
    TiledExrWriter& operator=(const TiledExrWriter&) = delete;

    // Writes the tile at tile column `column` and row `row`: `values` holds layout.size() values
    // per texel, row by row, for the tile's texels (fewer at the image's right and bottom edges).
    void writeTile(int column, int row, const float* values);

    // Closes the image and gives it its name: only a whole image takes it.
    void finish();

   private:
    struct File;
    WholeFile image_;
    std::unique_ptr<File> file_;
    std::mutex mutex_;
};
