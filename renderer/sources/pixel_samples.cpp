/*
 * Builds the header's points: sample i of count lies at the centre of column i, at a height of the
 * radical inverse of i plus half a column, wrapped into [0, 1).
 */
#include "sources/pixel_samples.h"

#include <cmath>
#include <cstdint>

namespace {

// The bits of i mirrored about the binary point: 1 -> 0.5, 2 -> 0.25, 3 -> 0.75, ...
double radicalInverse(uint32_t i) {
    double value = 0.0, digit = 0.5;
    for (; i != 0; i >>= 1, digit *= 0.5) {
        if (i & 1u) value += digit;
    }
    return value;
}

}  // namespace

std::vector<std::array<double, 2>> pixelSamplePositions(int count) {
    std::vector<std::array<double, 2>> positions;
    const double stratum = 1.0 / double(count);
    for (int i = 0; i < count; ++i) {
        // For count 4 and i = 3, y = 0.75 + 0.125 = 0.875, and x = 3.5 × 0.25 = 0.875.
        const double y = radicalInverse(uint32_t(i)) + 0.5 * stratum;
        positions.push_back({(double(i) + 0.5) * stratum, y - std::floor(y)});
    }
    return positions;
}
