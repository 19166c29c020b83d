#include "images/image_output.h"

#include <exception>
#include <future>

PreviewRange writeImages(const Frame& frame, const ImageFiles& files, int threads) {
    std::future<PreviewRange> picture = std::async(std::launch::async, [&] {
        return writePngPreview(files.png, frame, *files.pngField, files.pngRange);
    });
    try {
        writeExr(files.exr, frame, files.channels, files.attributes, threads, files.compression);
    } catch (...) {
        // The picture goes too, unless it failed as well.
        try {
            picture.get();
            std::error_code ignored;
            std::filesystem::remove(files.png, ignored);
        } catch (...) {
        }
        throw;
    }
    return writeSecondOfPair(files.exr, [&] { return picture.get(); });
}
