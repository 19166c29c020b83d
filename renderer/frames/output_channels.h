// The channels that go into the EXR image (--channels) and the precision of each (--half).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frames/frame_channels.h"

struct OutputChannel {
    std::size_t index;  // into the frame's channels
    bool half;          // written as a 16-bit float
};

// `names` are result field names (all of the field's channels), channel names (hitNormal.X) and
// the renderer's own position, position.X/Y/Z, objectId and coverage; none: every channel. The
// channels keep the frame's order; a name given twice counts once. With `half`, the channels whose
// halfIsEnough is set are written as 16-bit floats. Throws RequestError naming an unknown name.
std::vector<OutputChannel> outputChannels(const std::vector<FrameChannel>& channels,
                                          const std::vector<std::string>& names, bool half);
