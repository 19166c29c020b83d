// The dither of integer maps: an offset of less than half a step added to each pixel's value
// before it is rounded, so that a region keeps its mean value and a gradient finer than the
// format's steps does not band. The offsets follow a 16 x 16 ordered (Bayer) pattern of the
// pixel's place in the image: the same bits on every run, whichever tiles or threads made it.
#pragma once

#include <cstdint>

// The offset at pixel (x, y), in steps: (k + 0.5) / 256 - 0.5 for the pixel's rank k (0 to 255)
// in the pattern, so that every 16 x 16 block holds each offset once and they sum to 0 (any 2 x 2,
// 4 x 4 or 8 x 8 block aligned with it holds offsets evenly spread as well).
inline double ditherOffset(int x, int y) {
    const auto u = uint32_t(x) ^ uint32_t(y), v = uint32_t(y);
    uint32_t rank = 0;
    for (int bit = 0; bit < 4; ++bit)
        rank = (rank << 2) | (((u >> bit) & 1u) << 1) | ((v >> bit) & 1u);
    return (double(rank) + 0.5) / 256.0 - 0.5;
}
