#include "sources/bake/texel_padding.h"

#include <algorithm>
#include <limits>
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

std::vector<uint8_t> paddingReach(const std::vector<uint8_t>& covered, int width, int height,
                                  const TexelRect& wanted, int radius) {
    // Sums of the uncovered texels of `wanted` over every rectangle from the region's top left
    // corner, so that any window's count takes four reads.
    const std::size_t w = std::size_t(width) + 1;
    std::vector<int32_t> sums(w * (std::size_t(height) + 1), 0);
    for (int y = 0; y < height; ++y) {
        int32_t row = 0;
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= wanted.x0 && x < wanted.x1 && y >= wanted.y0 && y < wanted.y1;
            if (inside && !covered[std::size_t(y) * width + x]) ++row;
            sums[(y + 1) * w + x + 1] = sums[y * w + x + 1] + row;
        }
    }
    std::vector<uint8_t> reach(std::size_t(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const std::size_t y0 = std::size_t(std::max(0, y - radius));
        const std::size_t y1 = std::size_t(std::min(height, y + radius + 1));
        for (int x = 0; x < width; ++x) {
            const std::size_t x0 = std::size_t(std::max(0, x - radius));
            const std::size_t x1 = std::size_t(std::min(width, x + radius + 1));
            const int32_t uncovered =
                sums[y1 * w + x1] - sums[y0 * w + x1] - sums[y1 * w + x0] + sums[y0 * w + x0];
            reach[std::size_t(y) * width + x] = uncovered > 0 ? 1 : 0;
        }
    }
    return reach;
}

namespace {

// floor(a / b) for b > 0.
int64_t floorDivision(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::vector<uint32_t> nearestCoveredTexels(const std::vector<uint8_t>& covered, int width,
                                           int height) {
    const std::size_t w = std::size_t(width);
    std::vector<uint32_t> nearest(w * std::size_t(height), kNoTexel);
    // Columns: the row of the nearest covered texel in the texel's own column, the upper one of two
    // equally near.
    for (int x = 0; x < width; ++x) {
        int above = -1;
        for (int y = 0; y < height; ++y) {
            if (covered[std::size_t(y) * w + x]) above = y;
            if (above >= 0) nearest[std::size_t(y) * w + x] = uint32_t(above);
        }
        int below = -1;
        for (int y = height - 1; y >= 0; --y) {
            if (covered[std::size_t(y) * w + x]) below = y;
            uint32_t& n = nearest[std::size_t(y) * w + x];
            if (below >= 0 && (n == kNoTexel || below - y < y - int(n))) n = uint32_t(below);
        }
    }
    // Rows: the lower envelope of the parabolas (x - x')^2 + g(x')^2 of the row's columns x' that
    // have a covered texel, g its distance in rows; where two are equal the one whose texel comes
    // first in row order (upper, then left) is taken.
    std::vector<int64_t> rows(w), heights(w);  // per column: its texel's row, g^2
    std::vector<int> envelope(w);              // the columns of the envelope, left to right
    std::vector<int64_t> starts(w);            // where each begins to be the lowest
    for (int y = 0; y < height; ++y) {
        uint32_t* row = nearest.data() + std::size_t(y) * w;
        int count = 0;
        for (int x = 0; x < width; ++x) {
            if (row[x] == kNoTexel) continue;
            rows[x] = row[x];
            heights[x] = (int64_t(y) - rows[x]) * (int64_t(y) - rows[x]);
            // The first x at which column x is preferred over column a of the envelope.
            const auto takesOverAt = [&](int a) {
                const int64_t n = heights[x] + int64_t(x) * x - heights[a] - int64_t(a) * a;
                const int64_t d = 2 * int64_t(x - a);
                return rows[x] < rows[a] ? -floorDivision(-n, d)  // ceil(n / d): ties to x
                                         : floorDivision(n, d) + 1;
            };
            while (count > 0 && takesOverAt(envelope[count - 1]) <= starts[count - 1]) --count;
            starts[count] =
                count == 0 ? std::numeric_limits<int64_t>::min() : takesOverAt(envelope[count - 1]);
            envelope[count++] = x;
        }
        if (count == 0) continue;  // nothing covered anywhere: every column was empty
        int k = 0;
        for (int x = 0; x < width; ++x) {
            while (k + 1 < count && starts[k + 1] <= x) ++k;
            const int column = envelope[k];
            row[x] = uint32_t(rows[column] * int64_t(w) + column);
        }
    }
    return nearest;
}
