#include "frames/frame_channels.h"

#include <algorithm>
#include <array>

namespace {

// Result fields that the shader always writes as unit vectors.
constexpr std::array<const char*, 3> kUnitVectorResults = {"hitNormal", "hitDerivU", "hitDerivV"};

bool halfIsEnough(const DeclaredField& field) {
    if (field.type == FieldType::kColor || field.type == FieldType::kBoolean) return true;
    return field.type == FieldType::kVector &&
           std::find(kUnitVectorResults.begin(), kUnitVectorResults.end(), field.name) !=
               kUnitVectorResults.end();
}

}  // namespace

std::vector<std::string> channelNames(const DeclaredField& field) {
    switch (field.type) {
        case FieldType::kVector: return {field.name + ".X", field.name + ".Y", field.name + ".Z"};
        case FieldType::kColor:
            return {field.name + ".R", field.name + ".G", field.name + ".B", field.name + ".A"};
        default: return {field.name};
    }
}

std::vector<FrameChannel> frameChannels(const Declaration& declaration) {
    using Source = FrameChannel::Source;
    std::vector<FrameChannel> channels;
    for (const DeclaredField& field : declaration.results) {
        const bool whole = field.type == FieldType::kBoolean || field.type == FieldType::kInteger;
        const std::vector<std::string> names = channelNames(field);
        for (std::size_t c = 0; c < names.size(); ++c) {
            channels.push_back({names[c], field.name,
                                whole ? Source::kResultInteger : Source::kResultFloat,
                                field.offset + 4 * c, halfIsEnough(field)});
        }
    }
    const char* axes[] = {"position.X", "position.Y", "position.Z"};
    for (std::size_t c = 0; c < 3; ++c)
        channels.push_back({axes[c], "position", Source::kPosition, c, false});
    channels.push_back({"objectId", "objectId", Source::kObjectId, 0, false});
    channels.push_back({"coverage", "coverage", Source::kCoverage, 0, true});
    return channels;
}
