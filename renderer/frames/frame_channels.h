// The image channels of a frame: every result field of the declaration, then the renderer's own
// position.X/Y/Z (the world-space camera hit), objectId and coverage.
//   scalar, integer and boolean fields: NAME
//   vector fields: NAME.X, NAME.Y, NAME.Z
//   color fields:  NAME.R, NAME.G, NAME.B, NAME.A
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "declaration.h"

struct FrameChannel {
    enum class Source {
        kResultFloat,    // a single-precision word of the result block, at `offset`
        kResultInteger,  // a 32-bit integer (or boolean) word of the result block, at `offset`
        kPosition,       // component `offset` of the world-space camera hit
        kObjectId,       // index + 1 of the object most of the pixel's samples hit; 0: none
        kCoverage,       // the fraction of the pixel's samples that hit something
    };
    // What its values are, from the field's declaration: how writers store them.
    enum class Kind {
        kNumber,          // a scalar field, or a component of the world-space position
        kWhole,           // an integer or boolean field, or objectId
        kVectorPart,      // a component of a vector field
        kUnitVectorPart,  // a component of a unit vector field (declared `unit`)
        kColorPart,       // a component of a colour field
        kFraction,        // coverage: 0 to 1
    };
    std::string name;   // the channel's name in the image
    std::string group;  // the result field (or the renderer's own name) it belongs to
    Source source;
    std::size_t offset;
    Kind kind;
    // Half precision keeps it well enough (--half): colours, booleans, unit vectors and coverage,
    // all within [-1, 1] or near it. Distances, points and object ids stay 32-bit floats.
    bool halfIsEnough;
};

// The channel names of one field, in component order.
std::vector<std::string> channelNames(const DeclaredField& field);

// Every channel, in the order of the frame's values.
std::vector<FrameChannel> frameChannels(const Declaration& declaration);
