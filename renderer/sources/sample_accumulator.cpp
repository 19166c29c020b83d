#include "sources/sample_accumulator.h"

#include <algorithm>
#include <cstring>

SampleAccumulator::SampleAccumulator(const std::vector<FrameChannel>& channels)
    : channelCount_(channels.size()),
      objectIdAt_(channels.size()),
      coverageAt_(channels.size()),
      sums_(channels.size(), 0.0) {
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const FrameChannel& channel = channels[c];
        switch (channel.source) {
            case FrameChannel::Source::kResultFloat: floats_.push_back({c, channel.offset}); break;
            case FrameChannel::Source::kResultInteger:
                integers_.push_back({c, channel.offset});
                break;
            case FrameChannel::Source::kPosition: point_.push_back({c, channel.offset}); break;
            case FrameChannel::Source::kObjectId: objectIdAt_ = c; break;
            case FrameChannel::Source::kCoverage: coverageAt_ = c; break;
        }
    }
}

void SampleAccumulator::clear() {
    std::fill(sums_.begin(), sums_.end(), 0.0);
    objectHits_.clear();
    samples_ = hits_ = 0;
}

void SampleAccumulator::addHit(const void* result, const Vec3& worldPoint, uint32_t object) {
    ++samples_;
    ++hits_;
    const auto* block = static_cast<const char*>(result);
    for (const Source& s : floats_) {
        float v;
        std::memcpy(&v, block + s.from, sizeof v);
        sums_[s.channel] += v;
    }
    for (const Source& s : integers_) {
        int32_t v;
        std::memcpy(&v, block + s.from, sizeof v);
        sums_[s.channel] += v;
    }
    // The point as the image stores it, so that one sample's mean is that value exactly.
    const float point[3] = {float(worldPoint.x), float(worldPoint.y), float(worldPoint.z)};
    for (const Source& s : point_) sums_[s.channel] += point[s.from];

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
        std::fill(out, out + channelCount_, 0.0f);
        return;
    }
    if (hits_ == 1) {  // the one sample's values as they are, without a division per channel
        for (std::size_t c = 0; c < channelCount_; ++c) out[c] = float(sums_[c]);
    } else {
        for (std::size_t c = 0; c < channelCount_; ++c) out[c] = float(sums_[c] / hits_);
    }
    // A tie goes to the object hit first.
    std::pair<uint32_t, int> most = objectHits_.front();
    for (const auto& entry : objectHits_) {
        if (entry.second > most.second) most = entry;
    }
    if (objectIdAt_ < channelCount_) out[objectIdAt_] = float(most.first + 1);
    if (coverageAt_ < channelCount_) out[coverageAt_] = float(hits_) / float(samples_);
}
