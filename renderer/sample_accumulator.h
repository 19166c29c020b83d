// Sums one pixel's (or texel's) surface samples into its channel values: every channel the mean
// over the samples that hit something, coverage the fraction that did, objectId the object most
// of them hit. Only one pixel's sums are kept at a time, whatever the number of samples.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "affine.h"
#include "frame_channels.h"

class SampleAccumulator {
   public:
    explicit SampleAccumulator(const std::vector<FrameChannel>& channels);

    // Starts a new pixel.
    void clear();
    // A sample that hit `object` at `worldPoint`, shaded into `result` (a result block).
    void addHit(const void* result, const Vec3& worldPoint, uint32_t object);
    // A sample that hit nothing.
    void addMiss() { ++samples_; }
    // Writes the pixel's channel values, one per channel; all 0 when no sample hit.
    void write(float* out) const;

   private:
    const std::vector<FrameChannel>& channels_;
    std::vector<double> sums_;                          // per channel
    std::vector<std::pair<uint32_t, int>> objectHits_;  // object, hits; in the order first hit
    int samples_ = 0;
    int hits_ = 0;
};
