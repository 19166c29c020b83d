#include "sources/probe_cone.h"

#include <cmath>

#include "base/constants.h"
#include "sources/pixel_samples.h"

namespace {

// SplitMix64's finaliser: every bit of the key reaches every bit of the result.
uint64_t mixed(uint64_t key) {
    key += 0x9E3779B97F4A7C15ull;
    key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
    key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
    return key ^ (key >> 31);
}

double wrapped(double v) {
    return v - std::floor(v);
}

}  // namespace

ProbeCone::ProbeCone(const ProbeSpread& spread, int samples)
    : cosHalfAngle_(spread.degrees > 0.0 ? std::cos(spread.degrees * 0.5 * kPi / 180.0) : 1.0),
      distribution_(spread.distribution),
      points_(pixelSamplePositions(samples)) {
    if (spread.degrees >= 180.0) cosHalfAngle_ = 0.0;  // the whole hemisphere, not cos(pi/2)
}

Vec3 ProbeCone::direction(const Vec3& axis, int sample, uint64_t pixel) const {
    if (!spreads()) return axis;
    const uint64_t h = mixed(pixel);
    const double u1 = wrapped(points_[sample][0] + double(h >> 40) * 0x1p-24);
    const double u2 = wrapped(points_[sample][1] + double((h >> 16) & 0xFFFFFFu) * 0x1p-24);
    const double sin2a = 1.0 - cosHalfAngle_ * cosHalfAngle_;
    const double cosTheta = distribution_ == ConeDistribution::kUniform
                                ? 1.0 - u1 * (1.0 - cosHalfAngle_)
                                : std::sqrt(1.0 - u1 * sin2a);
    const double sinTheta = std::sqrt(std::fmax(0.0, 1.0 - cosTheta * cosTheta));
    const double phi = 2.0 * kPi * u2;
    // An orthonormal frame round the axis without a division by a small number (Duff et al.,
    // "Building an orthonormal basis, revisited").
    const double sign = std::copysign(1.0, axis.z);
    const double a = -1.0 / (sign + axis.z);
    const double b = axis.x * axis.y * a;
    const Vec3 tangent{1.0 + sign * axis.x * axis.x * a, sign * b, -sign * axis.x};
    const Vec3 bitangent{b, sign + axis.y * axis.y * a, -axis.y};
    return normalized(tangent * (sinTheta * std::cos(phi)) +
                      bitangent * (sinTheta * std::sin(phi)) + axis * cosTheta);
}
