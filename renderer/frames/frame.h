// A rendered frame: for every pixel one value per channel (frame_channels.h), each the mean over
// the pixel's samples that hit something, pixel by pixel and channel by channel within a pixel.
#pragma once

#include <algorithm>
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
    // Takes the values of `rows` rows of `count` pixels from (x0, y0), channels.size() per pixel,
    // row by row (a finished tile's).
    void place(int x0, int y0, int count, int rows, const float* from) {
        const std::size_t n = channels.size();
        for (int y = 0; y < rows; ++y) {
            const float* row = from + std::size_t(y) * std::size_t(count) * n;
            std::copy(row, row + std::size_t(count) * n,
                      pixel((std::size_t(y0) + std::size_t(y)) * std::size_t(width) + x0));
        }
    }
    // The index of the named channel, or channels.size() when there is none.
    std::size_t channel(std::string_view name) const {
        std::size_t i = 0;
        while (i < channels.size() && channels[i].name != name) ++i;
        return i;
    }
};
