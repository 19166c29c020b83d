// Padding round the covered texels of a bake: an uncovered texel near a covered one takes that
// texel's values, so that filtering and mip-mapping at an island's border do not blend in the
// empty background. Each padded texel copies exactly one covered texel, the nearest, so its values
// come from that texel's island alone and islands never blend.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Texel offsets within `radius` (by distance between texel centres), nearest first; equally near
// ones in row order (dy, then dx), so the choice is the same on every run and every machine.
std::vector<std::array<int, 2>> paddingOffsets(int radius);

// A rectangle of texels, [x0, x1) x [y0, y1).
struct TexelRect {
    int x0, y0, x1, y1;
};

// For each texel in `wanted` of a region of `width` x `height` texels whose coverage is `covered`
// (row by row), the index of the covered texel whose values it takes: its own index when it is
// covered, the nearest covered texel within `offsets` otherwise, -1 when there is none (and for
// every texel outside `wanted`).
std::vector<int64_t> paddingSources(const std::vector<uint8_t>& covered, int width, int height,
                                    const std::vector<std::array<int, 2>>& offsets,
                                    const TexelRect& wanted);

// Which texels of a region of `width` x `height` texels lie within `radius` texels, across and
// down, of a texel of `wanted` that `covered` says is not covered (only the texels of `wanted`
// are read): the only texels outside `wanted` whose values padding within `radius` can give to a
// texel of `wanted`. Marked 1, row by row.
std::vector<uint8_t> paddingReach(const std::vector<uint8_t>& covered, int width, int height,
                                  const TexelRect& wanted, int radius);

// Padding without bounds (--padding all): for every texel of a `width` x `height` image whose
// coverage is `covered` (row by row), the index of the nearest covered texel (its own when it is
// covered; ties as paddingOffsets() orders them: the upper, then the left one), however far, or
// kNoTexel when nothing is covered. Felzenszwalb and Huttenlocher's exact distance transform (the
// lower envelope of parabolas, a column pass then a row pass): time linear in the texels, memory
// one index per texel.
inline constexpr uint32_t kNoTexel = ~0u;
std::vector<uint32_t> nearestCoveredTexels(const std::vector<uint8_t>& covered, int width,
                                           int height);
