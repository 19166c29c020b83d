// The directions the plug-in probes along when a spread is asked for: a cone round each surface
// sample's normal, one direction per sample, in which the plug-in's inward ray lies in the same
// cone round the inward normal. Sample s of a pixel (or texel) takes the point of the unit square
// its position in the pixel has (pixel_samples.h), shifted by an offset of the pixel's own (a hash
// of the image, column and row, wrapped round the square), and that point (u1, u2) becomes the
// direction at angle theta from the normal and phi = 2 pi u2 about it:
//   uniform in solid angle: cos theta = 1 - u1 (1 - cos a);
//   cosine-weighted:        cos theta = sqrt(1 - u1 sin^2 a),
// with a half the cone's opening angle. So the directions of a pixel are as stratified as its
// positions, neighbouring pixels do not repeat one pattern, and a pixel's directions depend on
// nothing but where it is: the same bits whichever process or thread works it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/affine.h"

enum class ConeDistribution { kUniform, kCosine };

struct ProbeSpread {
    double degrees = 0.0;  // the cone's full opening angle, 0 to 180; 0 probes along the normal
    ConeDistribution distribution = ConeDistribution::kUniform;
};

class ProbeCone {
   public:
    // The cone for pixels of `samples` samples each.
    ProbeCone(const ProbeSpread& spread, int samples);

    // Whether any direction differs from the normal.
    bool spreads() const { return cosHalfAngle_ < 1.0; }

    // Sample `sample`'s direction round the unit vector `axis` in pixel `pixel` (pixelKey()).
    // Without a spread, `axis` itself.
    Vec3 direction(const Vec3& axis, int sample, uint64_t pixel) const;

    // Names a pixel (column x, row y) of image `image` (a UDIM tile, or 0).
    static uint64_t pixelKey(int image, int x, int y) {
        return (uint64_t(uint32_t(image)) << 32) | (uint64_t(uint32_t(y) & 0xFFFFu) << 16) |
               (uint64_t(uint32_t(x)) & 0xFFFFu);
    }

   private:
    double cosHalfAngle_;
    ConeDistribution distribution_;
    std::vector<std::array<double, 2>> points_;  // each sample's point of the unit square
};
