// Reads the channels of an EXR image that the renderer wrote.
#pragma once

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfStringAttribute.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/affine.h"

class ExrImage {
   public:
    explicit ExrImage(const std::string& path) {
        Imf::InputFile file(path.c_str());
        header_ = file.header();
        const Imath::Box2i window = file.header().dataWindow();
        width = window.max.x - window.min.x + 1;
        height = window.max.y - window.min.y + 1;
        Imf::FrameBuffer buffer;
        for (auto c = file.header().channels().begin(); c != file.header().channels().end(); ++c) {
            std::vector<float>& values = channels_[c.name()];
            // Each vector gets its full size before its data pointer is taken, so the pointer
            // handed to the frame buffer stays valid; the map's nodes do not move when later
            // channels are added.
            values.resize(std::size_t(width) * std::size_t(height));
            // Every channel is read as 32-bit float whatever its stored type, one float apart
            // along a row and one row of `width` floats apart down the image, so pixel (x, y)
            // lands at index y * width + x; for example (3, 2) in a 200-wide image is 403.
            buffer.insert(c.name(), Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(values.data()),
                                               sizeof(float), sizeof(float) * std::size_t(width)));
        }
        file.setFrameBuffer(buffer);
        // All rows of the data window are read in a single call, filling every channel at once.
        file.readPixels(window.min.y, window.max.y);
    }

    bool has(const std::string& name) const { return channels_.count(name) != 0; }
    // The channel names, in the file's (alphabetical) order.
    std::vector<std::string> channelNames() const {
        std::vector<std::string> names;
        // Walking the map yields names in ascending order.
        for (const auto& entry : channels_) names.push_back(entry.first);
        return names;
    }
    // The type the channel is stored as in the file.
    Imf::PixelType storedType(const std::string& name) const {
        const Imf::Channel* channel = header_.channels().findChannel(name);
        if (!channel) throw std::runtime_error("no channel " + name);
        return channel->type;
    }
    Imf::Compression compression() const { return header_.compression(); }
    // A string attribute of the header; empty when there is none.
    std::string attribute(const std::string& name) const {
        const auto* a = header_.findTypedAttribute<Imf::StringAttribute>(name);
        // An attribute that exists but is not a string also gives the empty string.
        return a ? a->value() : std::string();
    }
    float value(const std::string& name, std::size_t pixel) const {
        const auto found = channels_.find(name);
        if (found == channels_.end()) throw std::runtime_error("no channel " + name);
        // `pixel` is the row-major index from the constructor and must be below pixelCount().
        return found->second[pixel];
    }
    // NAME.X, NAME.Y, NAME.Z as one vector.
    Vec3 vector(const std::string& name, std::size_t pixel) const {
        return {value(name + ".X", pixel), value(name + ".Y", pixel), value(name + ".Z", pixel)};
    }
    // Pixels whose objectId is that object's index + 1.
    std::vector<std::size_t> pixelsOf(uint32_t object) const {
        std::vector<std::size_t> pixels;
        for (std::size_t p = 0; p < pixelCount(); ++p) {
            // Object indices are stored shifted by one so that 0 means no hit; small integers are
            // exact in float, so object 2 matches exactly 3.0f.
            if (value("objectId", p) == float(object + 1)) pixels.push_back(p);
        }
        return pixels;
    }
    std::size_t pixelCount() const { return std::size_t(width) * std::size_t(height); }

    int width = 0;
    int height = 0;

   private:
    Imf::Header header_;
    // Keyed by channel name, each holding width * height values in row-major order.
    std::map<std::string, std::vector<float>> channels_;
};
