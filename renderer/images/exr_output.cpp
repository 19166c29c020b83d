/*
 * Writes a Frame's chosen channels into an OpenEXR file through the WholeFile's partial path.
 * writeExr builds the header with exrHeader and copies the half channels into separate arrays with
 * halfChannels. Float slices point straight at the frame's interleaved values. All rows go through
 * an ExrFileStream, whose close reports write failures that OpenEXR's file object would not. Any
 * failure that is not already a FileError comes back as the image's FileError.
 */
#include "images/exr_output.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfStringAttribute.h>
#include <ImfThreading.h>
#include <half.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "images/whole_file.h"

namespace {

// The channels to be written as half floats, converted in the order they are asked for: pixel by
// pixel, where a pixel's values lie together, on `threads` threads.
std::vector<std::vector<half>> halfChannels(const Frame& frame,
                                            const std::vector<OutputChannel>& channels,
                                            int threads) {
    // Frame indices of the half channels in output order; halves[k] is the k-th of them, the order
    // writeExr consumes them in.
    std::vector<std::size_t> from;
    for (const OutputChannel& channel : channels) {
        if (channel.half) from.push_back(channel.index);
    }
    const std::size_t pixels = frame.pixelCount();
    // Every array is sized before any thread starts, so each thread writes only its own disjoint
    // elements.
    std::vector<std::vector<half>> halves(from.size(), std::vector<half>(pixels));
    if (from.empty()) return halves;
    const auto convert = [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            const float* values = frame.pixel(p);
            for (std::size_t k = 0; k < from.size(); ++k) halves[k][p] = values[from[k]];
        }
    };
    // A thread count of zero or less counts as one. With 10 pixels on 3 parts, the helpers take
    // [3,6) and [6,10) and the calling thread [0,3).
    const std::size_t parts = std::size_t(std::max(1, threads));
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < parts; ++t)
        helpers.emplace_back(convert, pixels * t / parts, pixels * (t + 1) / parts);
    convert(0, pixels / parts);
    // The helpers must be joined before returning, since convert refers to the locals by
    // reference.
    for (std::thread& helper : helpers) helper.join();
    return halves;
}

}  // namespace

Imf::Header exrHeader(int width, int height, const std::vector<FrameChannel>& layout,
                      const std::vector<OutputChannel>& channels, const ExrAttributes& attributes,
                      Imf::Compression compression) {
    Imf::Header header(width, height);
    header.compression() = compression;
    for (const auto& [name, value] : attributes) header.insert(name, Imf::StringAttribute(value));
    for (const OutputChannel& channel : channels) {
        // The half or float type chosen here must match the slice types writeExr gives the same
        // channel.
        header.channels().insert(layout[channel.index].name,
                                 Imf::Channel(channel.half ? Imf::HALF : Imf::FLOAT));
    }
    return header;
}

ExrFileStream::ExrFileStream(WholeFile& image)
    : image_(image),
      out_(image.partialPath(), std::ios::binary | std::ios::trunc),
      stream_(out_, image.partialPath().c_str()) {
    // Checked after both members are built; the message is the system's text for errno.
    if (!out_) throw image_.failure(std::strerror(errno));
}

void ExrFileStream::close() {
    out_.flush();
    // The state is taken after the flush and checked again after close, so a failed last write and
    // a failed close are both reported.
    const bool written = bool(out_);
    out_.close();
    if (!written || !out_) throw image_.failure("it could not be written whole");
}

void writeExr(WholeFile& image, const Frame& frame, const std::vector<OutputChannel>& channels,
              const ExrAttributes& attributes, int threads, Imf::Compression compression) {
    try {
        // This sets OpenEXR's global thread count, which affects the whole process.
        Imf::setGlobalThreadCount(threads);
        const Imf::Header header =
            exrHeader(frame.width, frame.height, frame.channels, channels, attributes, compression);
        // Float slices read the frame's interleaved values in place; OpenEXR writes a slice only
        // as its own type, so the half channels are converted first.
        const std::vector<std::vector<half>> halves = halfChannels(frame, channels, threads);
        // A pixel holds one float per frame channel. With 5 channels, channel 2 starts 8 bytes in,
        // with an x stride of 20 and a y stride of 20 times the width.
        const std::size_t pixelStride = sizeof(float) * frame.channels.size();
        // Slice takes a non-const pointer; writing only reads from it.
        auto* values = reinterpret_cast<char*>(const_cast<float*>(frame.values.data()));
        Imf::FrameBuffer buffer;
        std::size_t nextHalf = 0;
        for (const OutputChannel& channel : channels) {
            const std::string& name = frame.channels[channel.index].name;
            if (channel.half) {
                // Taken in the order halfChannels filled them, since both walk `channels` in
                // order.
                const std::vector<half>& h = halves[nextHalf++];
                buffer.insert(
                    name,
                    Imf::Slice(Imf::HALF, reinterpret_cast<char*>(const_cast<half*>(h.data())),
                               sizeof(half), sizeof(half) * std::size_t(frame.width)));
            } else {
                buffer.insert(name,
                              Imf::Slice(Imf::FLOAT, values + sizeof(float) * channel.index,
                                         pixelStride, pixelStride * std::size_t(frame.width)));
            }
        }
        ExrFileStream out(image);
        {
            // The inner scope destroys the file object, which writes the offset table, before
            // close checks the stream.
            Imf::OutputFile file(out.stream(), header, threads);
            file.setFrameBuffer(buffer);
            file.writePixels(frame.height);
        }
        out.close();
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& e) {
        throw image.failure(e.what());
    }
}
