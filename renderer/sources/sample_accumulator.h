// Sums one pixel's (or texel's) surface samples into its channel values: every channel the mean
// over the samples that hit something, coverage the fraction that did, objectId the object most
// of them hit. Only one pixel's sums are kept at a time, whatever the number of samples, and only
// of the channels anything reads (the others are 0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "frames/frame_channels.h"
#include "scene/affine.h"

class SampleAccumulator {
   public:
    // `read`: which of `channels` are read; null: all of them.
    SampleAccumulator(const std::vector<FrameChannel>& channels, const std::vector<bool>* read);

    // Starts a new pixel.
    void clear();
    // A sample that hit `object` at `point` (internal space; `toWorld` takes it to the world),
    // shaded into `result` (a result block).
    void addHit(const void* result, const Vec3& point, const Affine& toWorld, uint32_t object);
    // A sample that hit nothing.
    void addMiss() { ++samples_; }

    // A hit can also be kept to be added later, in keptWords() words: what the sums read of its
    // surface (keepSurface) and of its result block (keepResult), each kept when it is known.
    // addKept() then adds it as addHit() would have.
    std::size_t keptWords() const { return resultWords() + point_.size() + 1; }
    void keepSurface(const Vec3& point, const Affine& toWorld, uint32_t object,
                     uint32_t* kept) const;
    void keepResult(const void* result, uint32_t* kept) const;
    void addKept(const uint32_t* kept);
    // Writes the pixel's channel values, one per channel; all 0 when no sample hit.
    void write(float* out) const;

   private:
    // Where each summed channel's value comes from: the byte offset in the result block, or the
    // component of the world point.
    struct Source {
        std::size_t channel;
        std::size_t from;
    };
    std::size_t resultWords() const { return floats_.size() + integers_.size(); }
    static std::array<float, 3> worldPoint(const Vec3& point, const Affine& toWorld);
    void countObject(uint32_t object);

    std::vector<Source> floats_, integers_, point_;
    std::vector<std::size_t> summed_;  // the channels read, but objectId and coverage
    std::size_t channelCount_;
    std::size_t objectIdAt_, coverageAt_;  // channelCount_ when the layout has none

    std::vector<double> sums_;                          // per channel
    std::vector<std::pair<uint32_t, int>> objectHits_;  // object, hits; in the order first hit
    int samples_ = 0;
    int hits_ = 0;
};
