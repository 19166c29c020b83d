/*
 * Writes the PNG picture on its own thread while the EXR image is written on the caller's, then
 * returns the picture's range.
 */
#include "images/image_output.h"

#include <future>

PreviewRange writeImages(const Frame& frame, const ImageFiles& files, WholeFile& exr,
                         WholeFile& png, int threads) {
    std::future<PreviewRange> picture = std::async(std::launch::async, [&] {
        return writePngPreview(png, frame, *files.pngField, files.pngRange);
    });
    try {
        writeExr(exr, frame, files.channels, files.attributes, threads, files.compression);
    } catch (...) {
        try {
            picture.get();  // the picture's thread ends before its file goes
        } catch (...) {
        }
        // An EXR failure is rethrown even when the picture failed too; the picture's error is
        // dropped.
        throw;
    }
    return picture.get();
}
