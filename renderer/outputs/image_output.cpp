/*
 * Writes a frame's EXR image and PNG picture at once: the picture on a second thread through
 * std::async while the EXR is written on this one. Each failure is caught as an exception_ptr, so
 * both writes have finished before anything is rethrown and the file that did get written is
 * removed.
 */
#include "image_output.h"

#include <exception>
#include <filesystem>
#include <future>

void makeParentDirectory(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
}

PreviewRange writeImages(const Frame& frame, const ImageFiles& files, int threads) {
    makeParentDirectory(files.exr);
    makeParentDirectory(files.png);
    std::future<PreviewRange> picture = std::async(std::launch::async, [&] {
        return writePngPreview(files.png, frame, *files.pngField, files.pngRange);
    });
    std::exception_ptr exrFailure, pngFailure;
    try {
        writeExr(files.exr, frame, files.channels, files.attributes, threads, files.compression);
    } catch (...) {
        exrFailure = std::current_exception();
    }
    std::optional<PreviewRange> range;
    try {
        // get() waits for the picture even when the EXR failed, so the lambda's references to
        // frame and files never outlive this call.
        range = picture.get();
    } catch (...) {
        pngFailure = std::current_exception();
    }
    // A failed image leaves no file of its own (an earlier one stays); the other one just
    // written goes too.
    std::error_code ignored;
    if (exrFailure) {
        if (!pngFailure) std::filesystem::remove(files.png, ignored);
        std::rethrow_exception(exrFailure);
    }
    if (pngFailure) {
        std::filesystem::remove(files.exr, ignored);
        std::rethrow_exception(pngFailure);
    }
    return *range;
}
