#include "sources/sample_accumulator.h"

#include <algorithm>
#include <cstring>

SampleAccumulator::SampleAccumulator(const std::vector<FrameChannel>& channels,
                                     const std::vector<bool>* read)
    : channelCount_(channels.size()),
      objectIdAt_(channels.size()),
      coverageAt_(channels.size()),
      sums_(channels.size(), 0.0) {
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (read != nullptr && !(*read)[c]) continue;
        const FrameChannel& channel = channels[c];
        const auto source = channel.source;
        if (source != FrameChannel::Source::kObjectId && source != FrameChannel::Source::kCoverage)
            summed_.push_back(c);
        switch (source) {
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

void SampleAccumulator::addHit(const void* result, const Vec3& point, const Affine& toWorld,
                               uint32_t object) {
    kept_.resize(keptWords());
    keepSurface(point, toWorld, object, kept_.data());
    keepResult(result, kept_.data());
    addKept(kept_.data());
}

// A kept hit: the result block's floats and integers, the world point's components, the object.
void SampleAccumulator::keepResult(const void* result, uint32_t* kept) const {
    const auto* block = static_cast<const char*>(result);
    for (const Source& s : floats_) std::memcpy(kept++, block + s.from, sizeof *kept);
    for (const Source& s : integers_) std::memcpy(kept++, block + s.from, sizeof *kept);
}

void SampleAccumulator::keepSurface(const Vec3& point, const Affine& toWorld, uint32_t object,
                                    uint32_t* kept) const {
    kept += resultWords();
    if (!point_.empty()) {
        // The world point as the image stores it, so that one sample's mean is that value
        // exactly.
        const Vec3 world = toWorld.point(point);
        const float p[3] = {float(world.x), float(world.y), float(world.z)};
        for (const Source& s : point_) std::memcpy(kept++, &p[s.from], sizeof *kept);
    }
    *kept = object;
}

void SampleAccumulator::addKept(const uint32_t* kept) {
    ++samples_;
    ++hits_;
    for (const Source& s : floats_) {
        float v;
        std::memcpy(&v, kept++, sizeof v);
        sums_[s.channel] += v;
    }
    for (const Source& s : integers_) {
        int32_t v;
        std::memcpy(&v, kept++, sizeof v);
        sums_[s.channel] += v;
    }
    for (const Source& s : point_) {
        float v;
        std::memcpy(&v, kept++, sizeof v);
        sums_[s.channel] += v;
    }
    if (objectIdAt_ == channelCount_) return;  // nobody reads which object was hit
    const uint32_t object = *kept;
    for (auto& [hitObject, count] : objectHits_) {
        if (hitObject == object) {
            ++count;
            return;
        }
    }
    objectHits_.push_back({object, 1});
}

void SampleAccumulator::write(float* out) const {
    std::fill(out, out + channelCount_, 0.0f);
    if (hits_ == 0) return;
    if (hits_ == 1) {  // the one sample's values as they are, without a division per channel
        for (const std::size_t c : summed_) out[c] = float(sums_[c]);
    } else {
        for (const std::size_t c : summed_) out[c] = float(sums_[c] / hits_);
    }
    if (objectIdAt_ < channelCount_) {
        // A tie goes to the object hit first.
        std::pair<uint32_t, int> most = objectHits_.front();
        for (const auto& entry : objectHits_) {
            if (entry.second > most.second) most = entry;
        }
        out[objectIdAt_] = float(most.first + 1);
    }
    if (coverageAt_ < channelCount_) out[coverageAt_] = float(hits_) / float(samples_);
}
