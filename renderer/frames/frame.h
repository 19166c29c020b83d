// A rendered frame: for every pixel one value per channel (frame_channels.h), each the mean over
// the pixel's samples that hit something, pixel by pixel and channel by channel within a pixel.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "frames/frame_channels.h"

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<FrameChannel> channels;
    std::vector<float> values;  // channels.size() per pixel; 0 where no sample hit anything

    Frame(int w, int h, std::vector<FrameChannel> layout)
        : width(w),
          height(h),
          channels(std::move(layout)),
          values(std::size_t(w) * std::size_t(h) * channels.size(), 0.0f) {}

    std::size_t pixelCount() const { return std::size_t(width) * std::size_t(height); }
    float* pixel(std::size_t p) { return values.data() + p * channels.size(); }
    const float* pixel(std::size_t p) const { return values.data() + p * channels.size(); }
    // The index of the named channel, or channels.size() when there is none.
    std::size_t channel(std::string_view name) const {
        std::size_t i = 0;
        while (i < channels.size() && channels[i].name != name) ++i;
        return i;
    }
};
