// Writes a frame's channels as an OpenEXR image.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frame.h"
#include "output_channels.h"

// Text attributes of the header: what the image was made with.
using ExrAttributes = std::vector<std::pair<std::string, std::string>>;

// Writes `channels` of the frame, 32-bit floats or 16-bit where asked, compressed on `threads`
// threads. Throws std::runtime_error naming the file when it cannot be written.
void writeExr(const std::string& path, const Frame& frame,
              const std::vector<OutputChannel>& channels, const ExrAttributes& attributes,
              int threads);
