/*
 * Lays out a frame's image channels from a declaration. Each result field expands through
 * channelNames into one channel per component, each at a 4-byte word of the result block, and the
 * renderer's own position, objectId and coverage follow in a fixed order. kindOf and halfIsEnough
 * classify each field, so writers and the output selection need only the channel list.
 */
#include "frames/frame_channels.h"

namespace {

bool halfIsEnough(const DeclaredField& field) {
    // Any field declared unit qualifies whatever its type, alongside colours and booleans;
    // integers and plain scalars and vectors do not.
    return field.type == FieldType::kColor || field.type == FieldType::kBoolean || field.unit;
}

FrameChannel::Kind kindOf(const DeclaredField& field) {
    using Kind = FrameChannel::Kind;
    switch (field.type) {
        case FieldType::kBoolean:
        case FieldType::kInteger: return Kind::kWhole;
        case FieldType::kScalar: return Kind::kNumber;
        case FieldType::kVector: return field.unit ? Kind::kUnitVectorPart : Kind::kVectorPart;
        case FieldType::kColor: return Kind::kColorPart;
    }
    return Kind::kNumber;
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
        // Booleans and integers are read from the block as 32-bit integer words, every other type
        // as floats.
        const bool whole = field.type == FieldType::kBoolean || field.type == FieldType::kInteger;
        const std::vector<std::string> names = channelNames(field);
        for (std::size_t c = 0; c < names.size(); ++c) {
            // Component c lies 4 bytes after the one before: a colour field at offset 16 gives R,
            // G, B and A at 16, 20, 24 and 28.
            channels.push_back({names[c], field.name,
                                whole ? Source::kResultInteger : Source::kResultFloat,
                                field.offset + 4 * c, kindOf(field), halfIsEnough(field)});
        }
    }
    const char* axes[] = {"position.X", "position.Y", "position.Z"};
    using Kind = FrameChannel::Kind;
    // For position the offset is the component index 0 to 2 of the hit, not a byte offset.
    for (std::size_t c = 0; c < 3; ++c)
        channels.push_back({axes[c], "position", Source::kPosition, c, Kind::kNumber, false});
    channels.push_back({"objectId", "objectId", Source::kObjectId, 0, Kind::kWhole, false});
    channels.push_back({"coverage", "coverage", Source::kCoverage, 0, Kind::kFraction, true});
    return channels;
}
