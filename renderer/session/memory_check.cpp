/*
 * Estimates a frame's bytes and compares them with the machine's physical memory, read through
 * sysconf.
 */
#include "session/memory_check.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

std::string gigabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    return text;
}

}  // namespace

std::size_t frameBytes(int width, int height, std::size_t channels, std::size_t halfChannels) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // Example: 1000x1000 with four float channels and one half channel needs 1e6 × (16 + 2 + 3) =
    // 21000000 bytes, counting three bytes a pixel for the picture.
    return pixels * (channels * sizeof(float) + halfChannels * 2 + 3);
}

void checkFrameFitsInMemory(int width, int height, std::size_t channels, std::size_t halfChannels) {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return;  // unknown: left to the allocation to report
    // This is total physical memory, not what is free, so only frames that no run here could hold
    // are refused.
    const double memory = double(pages) * double(pageSize);
    const double needed = double(frameBytes(width, height, channels, halfChannels));
    if (needed > memory) {
        throw std::runtime_error("a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " image of " + std::to_string(channels) + " channels needs " +
                                 gigabytes(needed) + ", more than this machine's " +
                                 gigabytes(memory) + " of memory");
    }
}
