// The frame of a PNG picture of a large image made tile by tile (a bake's): every k-th pixel of
// each row and column, of the shown field's channels and coverage, so that the picture's memory
// stays small whatever the image's size.
#pragma once

#include <cstddef>
#include <vector>

#include "frames/frame.h"

class PreviewFrame {
   public:
    // The picture is at most this many pixels across.
    static constexpr int kLargest = 1024;

    // For an image of `width` x `height` pixels of `channels`, showing `shown`.
    PreviewFrame(int width, int height, const std::vector<FrameChannel>& channels,
                 const DeclaredField& shown);

    // The picture's size for an image of this size.
    static int step(int width, int height);
    static int sizeOf(int pixels, int step) { return (pixels + step - 1) / step; }

    // Takes the pixels it shows of the tile [x0, x1) x [y0, y1) of the image, whose values are
    // `values`, channels.size() per pixel, row by row.
    void add(int x0, int y0, int x1, int y1, const float* values);

    const Frame& frame() const { return frame_; }

   private:
    int step_;
    std::size_t channelCount_;
    std::vector<std::size_t> from_;  // the image's channel of each picture channel
    Frame frame_;
};
