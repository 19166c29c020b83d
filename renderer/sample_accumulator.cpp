/*
 * Keeps running sums per frame channel for the pixel in progress, plus a list of the objects hit
 * with their counts, and turns them into channel values in write; clear must come before each
 * pixel's samples.
 */
#include "sample_accumulator.h"

#include <algorithm>
#include <cstring>

SampleAccumulator::SampleAccumulator(const std::vector<FrameChannel>& channels)
    : channels_(channels), sums_(channels.size(), 0.0) {}

void SampleAccumulator::clear() {
    std::fill(sums_.begin(), sums_.end(), 0.0);
    objectHits_.clear();
    samples_ = hits_ = 0;
}

void SampleAccumulator::addHit(const void* result, const Vec3& worldPoint, uint32_t object) {
    ++samples_;
    ++hits_;
    const auto* block = static_cast<const char*>(result);
    // Each coordinate of the world point is rounded to single precision before it is summed;
    // kPosition channels pick x, y or z by their offset.
    const double point[3] = {float(worldPoint.x), float(worldPoint.y), float(worldPoint.z)};
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const FrameChannel& channel = channels_[c];
        switch (channel.source) {
            case FrameChannel::Source::kResultFloat: {
                float v;
                std::memcpy(&v, block + channel.offset, sizeof v);
                sums_[c] += v;
                break;
            }
            case FrameChannel::Source::kResultInteger: {
                int32_t v;
                std::memcpy(&v, block + channel.offset, sizeof v);
                sums_[c] += v;
                break;
            }
            case FrameChannel::Source::kPosition: sums_[c] += point[channel.offset]; break;
            default: break;  // objectId and coverage are counted, not summed
        }
    }
    // A linear search through the objects in the order they were first hit, which the tie rule in
    // write relies on.
    for (auto& [hitObject, count] : objectHits_) {
        if (hitObject == object) {
            ++count;
            return;
        }
    }
    objectHits_.push_back({object, 1});
}

void SampleAccumulator::write(float* out) const {
    if (hits_ == 0) {
        std::fill(out, out + channels_.size(), 0.0f);
        return;
    }
    // A tie goes to the object hit first.
    std::pair<uint32_t, int> most = objectHits_.front();
    for (const auto& entry : objectHits_) {
        if (entry.second > most.second) most = entry;
    }
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        switch (channels_[c].source) {
            // The object number plus one, so object 0 yields 1 and is told apart from the 0 of a
            // pixel with no hits.
            case FrameChannel::Source::kObjectId: out[c] = float(most.first + 1); break;
            case FrameChannel::Source::kCoverage: out[c] = float(hits_) / float(samples_); break;
            // Means divide by hits, not samples: four samples with three hits of value 2 give 2,
            // and coverage 0.75.
            default: out[c] = float(sums_[c] / hits_); break;
        }
    }
}
