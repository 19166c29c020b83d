// Writes a frame's channels as an OpenEXR image.
#pragma once

#include <ImfCompression.h>
#include <ImfHeader.h>
#include <ImfStdIO.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "frames/frame.h"
#include "frames/output_channels.h"
#include "images/whole_file.h"

// Text attributes of the header: what the image was made with.
using ExrAttributes = std::vector<std::pair<std::string, std::string>>;

// The lossless compressions the renderer offers (--compression), by name.
struct ExrCompression {
    const char* name;
    Imf::Compression compression;
};
inline constexpr ExrCompression kExrCompressions[] = {{"none", Imf::NO_COMPRESSION},
                                                      {"rle", Imf::RLE_COMPRESSION},
                                                      {"zips", Imf::ZIPS_COMPRESSION},
                                                      {"zip", Imf::ZIP_COMPRESSION},
                                                      {"piz", Imf::PIZ_COMPRESSION}};
// Run-length coding by default: on a frame's channels (long runs of zeros where nothing was hit,
// of equal values across flat surfaces) a quarter of the raw size, written in less time than the
// frame takes to render even at one sample per pixel. ZIP and ZIPS make files half as large again
// and PIZ a little larger than them, at twice RLE's time or more; no compression writes fastest,
// at four times the bytes (bench/README.md).
inline constexpr Imf::Compression kExrCompression = Imf::RLE_COMPRESSION;

// The compression of that name in kExrCompressions; the default for any other.
inline Imf::Compression exrCompressionNamed(const std::string& name) {
    for (const ExrCompression& c : kExrCompressions) {
        if (name == c.name) return c.compression;
    }
    return kExrCompression;
}

// The header of an image of `channels` of `layout`, 32-bit floats or 16-bit where asked, with the
// attributes and the compression.
Imf::Header exrHeader(int width, int height, const std::vector<FrameChannel>& layout,
                      const std::vector<OutputChannel>& channels, const ExrAttributes& attributes,
                      Imf::Compression compression);

// The file an EXR image is written through. OpenEXR writes an image's table of offsets when its
// file object is destroyed and swallows any failure there; this stream keeps its state, so that a
// write that failed at the end (a full disk) is found when it is closed.
class ExrFileStream {
   public:
    // Opens `image`'s partial file; throws FileError when it cannot.
    explicit ExrFileStream(WholeFile& image);
    ExrFileStream(const ExrFileStream&) = delete;
    ExrFileStream& operator=(const ExrFileStream&) = delete;

    Imf::OStream& stream() { return stream_; }
    // Closes the file, once OpenEXR's file object is gone; throws FileError when any write to it
    // failed.
    void close();

   private:
    WholeFile& image_;
    std::ofstream out_;
    Imf::StdOFStream stream_;
};

// Writes `channels` of the frame into `image`, 32-bit floats or 16-bit where asked, compressed on
// `threads` threads; the caller gives it its name (whole_file.h). Throws FileError when it cannot
// be written.
void writeExr(WholeFile& image, const Frame& frame, const std::vector<OutputChannel>& channels,
              const ExrAttributes& attributes, int threads,
              Imf::Compression compression = kExrCompression);
