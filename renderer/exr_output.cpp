/*
 * Writes the chosen channels of a frame to an OpenEXR file through a ".partial" file, which is
 * renamed onto the path only after the whole image is written. Float channels are given to OpenEXR
 * as strided slices over the frame's interleaved values. Half channels are first copied into
 * planar buffers of their own, which must stay alive until writePixels has run.
 */
#include "exr_output.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfStringAttribute.h>
#include <ImfThreading.h>
#include <half.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

void writeExr(const std::string& path, const Frame& frame,
              const std::vector<OutputChannel>& channels, const ExrAttributes& attributes,
              int threads, Imf::Compression compression) {
    const std::string partial = path + ".partial";
    try {
        // This sets the library's process-wide thread pool on every call, not just for this file.
        Imf::setGlobalThreadCount(threads);
        Imf::Header header(frame.width, frame.height);
        header.compression() = compression;
        for (const auto& [name, value] : attributes)
            header.insert(name, Imf::StringAttribute(value));
        // Float slices read the frame's interleaved values in place; OpenEXR writes a slice only
        // as its own type, so a half channel is converted first.
        const std::size_t pixels = frame.pixelCount();
        const std::size_t pixelStride = sizeof(float) * frame.channels.size();
        // Slice takes a non-const pointer, but the values are only read while writing.
        auto* values = reinterpret_cast<char*>(const_cast<float*>(frame.values.data()));
        std::vector<std::vector<half>> halves;
        Imf::FrameBuffer buffer;
        for (const OutputChannel& channel : channels) {
            const std::string& name = frame.channels[channel.index].name;
            header.channels().insert(name, Imf::Channel(channel.half ? Imf::HALF : Imf::FLOAT));
            if (channel.half) {
                // Adding to the outer vector may move the inner vectors, but a moved vector keeps
                // its buffer, so the pointers already given to earlier slices stay valid.
                std::vector<half>& h = halves.emplace_back(pixels);
                for (std::size_t p = 0; p < pixels; ++p) h[p] = frame.pixel(p)[channel.index];
                buffer.insert(name,
                              Imf::Slice(Imf::HALF, reinterpret_cast<char*>(h.data()), sizeof(half),
                                         sizeof(half) * std::size_t(frame.width)));
            } else {
                // With 5 channels, channel 2 starts 8 bytes into the values, the x stride is 20
                // bytes and the y stride is 20 times the width.
                buffer.insert(name,
                              Imf::Slice(Imf::FLOAT, values + sizeof(float) * channel.index,
                                         pixelStride, pixelStride * std::size_t(frame.width)));
            }
        }
        Imf::OutputFile file(partial.c_str(), header, threads);
        file.setFrameBuffer(buffer);
        file.writePixels(frame.height);
    } catch (const std::exception& e) {
        std::error_code ignored;
        // Removal errors are ignored so that the exception reports the write's own cause.
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("cannot write the EXR image '" + path + "': " + e.what());
    }
    // Only a whole image takes the name: a failed write leaves no file, nor a broken one in place
    // of an earlier image.
    std::error_code error;
    // Rename replaces an existing image at the path in one step.
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        throw std::runtime_error("cannot write the EXR image '" + path + "': " + error.message());
    }
}
