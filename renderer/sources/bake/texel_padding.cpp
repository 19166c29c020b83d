#include "texel_padding.h"

#include <algorithm>
#include <tuple>

std::vector<std::array<int, 2>> paddingOffsets(int radius) {
    std::vector<std::array<int, 2>> offsets;  // dx, dy
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= radius * radius) {
                offsets.push_back({dx, dy});
            }
        }
    }
    std::stable_sort(offsets.begin(), offsets.end(), [](const auto& a, const auto& b) {
        return std::tuple(a[0] * a[0] + a[1] * a[1], a[1], a[0]) <
               std::tuple(b[0] * b[0] + b[1] * b[1], b[1], b[0]);
    });
    return offsets;
}

std::vector<int64_t> paddingSources(const std::vector<uint8_t>& covered, int width, int height,
                                    const std::vector<std::array<int, 2>>& offsets,
                                    const TexelRect& wanted) {
    std::vector<int64_t> sources(covered.size(), -1);
    for (int y = std::max(0, wanted.y0); y < std::min(height, wanted.y1); ++y) {
        for (int x = std::max(0, wanted.x0); x < std::min(width, wanted.x1); ++x) {
            const int64_t index = int64_t(y) * width + x;
            if (covered[index]) {
                sources[index] = index;
                continue;
            }
            for (const auto& [dx, dy] : offsets) {
                const int sx = x + dx, sy = y + dy;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                const int64_t source = int64_t(sy) * width + sx;
                if (covered[source]) {
                    sources[index] = source;
                    break;
                }
            }
        }
    }
    return sources;
}
