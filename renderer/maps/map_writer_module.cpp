// The map writer: OpenImageIO behind two C functions, built as a module of its own that the
// renderer loads only when it writes maps. The image library brings a few hundred shared
// libraries with it, which every run would otherwise load at start (about 130 MB and 0.2 s).
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "maps/map_writer_interface.h"

namespace {

void copyOut(const std::string& text, char* out, std::size_t size) {
    if (size == 0) return;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

extern "C" VANTREL_MAP_WRITER_EXPORT int vantrel_map_format(const char* path, char* format,
                                                            std::size_t formatSize) {
    const std::unique_ptr<OIIO::ImageOutput> writer = OIIO::ImageOutput::create(path);
    if (!writer) {
        OIIO::geterror();  // cleared, so that it does not pile up
        return 0;
    }
    copyOut(writer->format_name(), format, formatSize);
    return 1;
}

extern "C" VANTREL_MAP_WRITER_EXPORT int vantrel_map_write(const char* path, const char* file,
                                                           int width, int height, int channels,
                                                           int bits, VantrelMapRow row,
                                                           void* context, char* error,
                                                           std::size_t errorSize) {
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    if (!out) {
        copyOut("no image writer takes its extension", error, errorSize);
        return 0;
    }
    const OIIO::TypeDesc type = bits == 32   ? OIIO::TypeDesc::FLOAT
                                : bits == 16 ? OIIO::TypeDesc::UINT16
                                             : OIIO::TypeDesc::UINT8;
    if (!out->open(file, OIIO::ImageSpec(width, height, channels, type))) {
        copyOut(out->geterror(), error, errorSize);
        return 0;
    }
    std::vector<unsigned char> line(std::size_t(width) * std::size_t(channels) * type.size());
    for (int y = 0; y < height; ++y) {
        row(context, y, line.data());
        if (!out->write_scanline(y, 0, type, line.data())) {
            copyOut(out->geterror(), error, errorSize);
            return 0;
        }
    }
    if (!out->close()) {
        copyOut(out->geterror(), error, errorSize);
        return 0;
    }
    return 1;
}
