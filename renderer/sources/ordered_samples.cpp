#include "sources/ordered_samples.h"

#include <algorithm>
#include <array>

namespace {

// The 5 low bits of `v` spread to every third bit, for a Morton code of three of them.
uint32_t spreadBits(uint32_t v) {
    v &= 0x1Fu;
    v = (v | (v << 8)) & 0x100Fu;
    v = (v | (v << 4)) & 0x10C3u;
    v = (v | (v << 2)) & 0x1249u;
    return v;
}

// A coordinate's place among 32 steps of [lo, hi]; the first for anything not a number.
uint32_t step32(float x, float lo, float hi) {
    const float t = hi > lo ? (x - lo) / (hi - lo) : 0.0f;
    return t > 0.0f ? uint32_t(std::min(t, 0.999f) * 32.0f) : 0u;
}

uint32_t morton(const Vector& v, const Vector& lo, const Vector& hi) {
    return spreadBits(step32(v.x, lo.x, hi.x)) | spreadBits(step32(v.y, lo.y, hi.y)) << 1 |
           spreadBits(step32(v.z, lo.z, hi.z)) << 2;
}

}  // namespace

void OrderedSamples::reset(std::size_t slots, std::size_t keptWords) {
    keptWords_ = keptWords;
    held_.assign(slots, 0);
    kept_.resize(slots * keptWords);
    samples_.clear();
    slots_.clear();
    samples_.reserve(slots);  // a tile's worth, kept from tile to tile
    slots_.reserve(slots);
}

uint32_t* OrderedSamples::add(std::size_t slot, const DescribedSample& sample) {
    held_[slot] = 1;
    samples_.push_back(sample);
    slots_.push_back(uint32_t(slot));
    return kept_.data() + slot * keptWords_;
}

void OrderedSamples::sortByRay() {
    const std::size_t n = samples_.size();
    Vector lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
    if (n > 0) lo = hi = samples_[0].point;
    for (const DescribedSample& s : samples_) {
        lo = {std::min(lo.x, s.point.x), std::min(lo.y, s.point.y), std::min(lo.z, s.point.z)};
        hi = {std::max(hi.x, s.point.x), std::max(hi.y, s.point.y), std::max(hi.z, s.point.z)};
    }
    // The direction is the render state's normal, the one the plug-in probes along or against.
    const Vector unitLo{-1.0f, -1.0f, -1.0f}, unitHi{1.0f, 1.0f, 1.0f};
    keys_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        keys_[i] =
            morton(samples_[i].normal, unitLo, unitHi) << 15 | morton(samples_[i].point, lo, hi);
    }
    // Three stable passes of 10 bits (a comparison sort of a tile's samples cost more than the
    // order saved); samples of one key keep the order they were added in.
    order_.resize(n);
    spare_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = uint32_t(i);
    for (int shift = 0; shift < 30; shift += 10) {
        std::array<uint32_t, 1025> start{};
        for (const uint32_t i : order_) ++start[((keys_[i] >> shift) & 0x3FFu) + 1];
        for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
        for (const uint32_t i : order_) spare_[start[(keys_[i] >> shift) & 0x3FFu]++] = i;
        order_.swap(spare_);
    }
}
