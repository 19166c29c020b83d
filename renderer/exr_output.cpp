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
        Imf::setGlobalThreadCount(threads);
        Imf::Header header(frame.width, frame.height);
        header.compression() = compression;
        for (const auto& [name, value] : attributes)
            header.insert(name, Imf::StringAttribute(value));
        // The slices read the frame's interleaved values in place; OpenEXR converts the floats
        // of a half channel as it writes them.
        const std::size_t pixelStride = sizeof(float) * frame.channels.size();
        const auto* values = reinterpret_cast<const char*>(frame.values.data());
        Imf::FrameBuffer buffer;
        for (const OutputChannel& channel : channels) {
            const std::string& name = frame.channels[channel.index].name;
            header.channels().insert(name, Imf::Channel(channel.half ? Imf::HALF : Imf::FLOAT));
            buffer.insert(
                name,
                Imf::Slice(Imf::FLOAT, const_cast<char*>(values) + sizeof(float) * channel.index,
                           pixelStride, pixelStride * std::size_t(frame.width)));
        }
        Imf::OutputFile file(path.c_str(), header, threads);
        file.setFrameBuffer(buffer);
        file.writePixels(frame.height);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot write the EXR image '" + path + "': " + e.what());
    }
}
