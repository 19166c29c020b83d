// Whether a frame of the asked size fits into this machine's memory, checked before any of it is
// allocated: a frame too large for memory would otherwise end the run with the system's out-of-
// memory killer, after a long wait, rather than with a message.
#pragma once

#include <cstddef>

// The bytes a frame of this size needs: its channel values, the 16-bit copies of the channels
// written as half floats, and the PNG picture's pixels.
std::size_t frameBytes(int width, int height, std::size_t channels, std::size_t halfChannels);

// Throws std::runtime_error saying how much the image needs and how much memory the machine has
// when the frame would not fit.
void checkFrameFitsInMemory(int width, int height, std::size_t channels, std::size_t halfChannels);
