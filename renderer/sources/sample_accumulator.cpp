/*
 * Sums one pixel's samples into per-channel channel values. The constructor sorts each read
 * channel by its source into lists of (channel, offset). addHit and addKept add a sample's words
 * to per-channel double sums, and write turns those sums into means, the object hit most often,
 * and coverage. A kept hit holds its words in the order of these lists: floats, integers, point
 * components, then the object. keepResult and keepSurface fill disjoint parts of it, and addKept
 * reads it back. clear must run before each pixel's first sample.
 */
#include "sources/sample_accumulator.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The 4-byte word at `at`, read as a T.
template <class T>
T wordAt(const void* at) {
    // memcpy reads the word whatever the alignment of at, without casting the pointer to T.
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

// objectIdAt_ and coverageAt_ start at channels.size(), the mark for no such channel; if a layout
// names one of these sources twice, the later channel wins.
SampleAccumulator::SampleAccumulator(const std::vector<FrameChannel>& channels,
                                     const std::vector<bool>* read)
    : channelCount_(channels.size()),
      objectIdAt_(channels.size()),
      coverageAt_(channels.size()),
      sums_(channels.size(), 0.0) {
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // An unread channel gets no source, so its sum stays 0 and write leaves it 0.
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

// The world point as the image stores it, so that one sample's mean is that value exactly.
std::array<float, 3> SampleAccumulator::worldPoint(const Vec3& point, const Affine& toWorld) {
    const Vec3 world = toWorld.point(point);
    return {float(world.x), float(world.y), float(world.z)};
}

void SampleAccumulator::countObject(uint32_t object) {
    // With no objectId channel read, no list of objects is kept at all.
    if (objectIdAt_ == channelCount_) return;  // nobody reads which object was hit
    // A linear search over the distinct objects hit in this pixel; new objects are appended, so
    // the list stays in order of first hit, which write uses to break ties.
    for (auto& [hitObject, count] : objectHits_) {
        if (hitObject == object) {
            ++count;
            return;
        }
    }
    objectHits_.push_back({object, 1});
}

void SampleAccumulator::addHit(const void* result, const Vec3& point, const Affine& toWorld,
                               uint32_t object) {
    ++samples_;
    ++hits_;
    const auto* block = static_cast<const char*>(result);
    for (const Source& s : floats_) sums_[s.channel] += wordAt<float>(block + s.from);
    for (const Source& s : integers_) sums_[s.channel] += wordAt<int32_t>(block + s.from);
    if (!point_.empty()) {
        const std::array<float, 3> p = worldPoint(point, toWorld);
        // For point channels, from is an index into the world point's x, y, z.
        for (const Source& s : point_) sums_[s.channel] += p[s.from];
    }
    countObject(object);
}

// A kept hit, word by word: the result block's floats and integers, the world point's
// components, the object.
void SampleAccumulator::keepResult(const void* result, uint32_t* kept) const {
    const auto* block = static_cast<const char*>(result);
    for (const Source& s : floats_) std::memcpy(kept++, block + s.from, sizeof *kept);
    for (const Source& s : integers_) std::memcpy(kept++, block + s.from, sizeof *kept);
}

void SampleAccumulator::keepSurface(const Vec3& point, const Affine& toWorld, uint32_t object,
                                    uint32_t* kept) const {
    // Skips the words keepResult fills, so the two calls can come in either order.
    kept += resultWords();
    if (!point_.empty()) {
        const std::array<float, 3> p = worldPoint(point, toWorld);
        for (const Source& s : point_) std::memcpy(kept++, &p[s.from], sizeof *kept);
    }
    *kept = object;
}

void SampleAccumulator::addKept(const uint32_t* kept) {
    ++samples_;
    ++hits_;
    for (const Source& s : floats_) sums_[s.channel] += wordAt<float>(kept++);
    for (const Source& s : integers_) sums_[s.channel] += wordAt<int32_t>(kept++);
    for (const Source& s : point_) sums_[s.channel] += wordAt<float>(kept++);
    // After the point components, kept has reached the object word that keepSurface wrote.
    countObject(*kept);
}

void SampleAccumulator::write(float* out) const {
    std::fill(out, out + channelCount_, 0.0f);
    // With no hit, every channel stays 0 and objectHits_ is never read, so front() below only runs
    // on a list that holds at least one entry.
    if (hits_ == 0) return;
    if (hits_ == 1) {  // the one sample's values as they are, without a division per channel
        for (const std::size_t c : summed_) out[c] = float(sums_[c]);
    } else {
        // Three hits with values 1, 2 and 4 give 7 / 3; misses do not count toward the mean.
        for (const std::size_t c : summed_) out[c] = float(sums_[c] / hits_);
    }
    if (objectIdAt_ < channelCount_) {
        // A tie goes to the object hit first.
        std::pair<uint32_t, int> most = objectHits_.front();
        for (const auto& entry : objectHits_) {
            if (entry.second > most.second) most = entry;
        }
        // The object is stored plus one, so a 0 in this channel can only mean the pixel had no
        // hit.
        out[objectIdAt_] = float(most.first + 1);
    }
    // Coverage does count misses: 3 hits out of 4 samples give 0.75.
    if (coverageAt_ < channelCount_) out[coverageAt_] = float(hits_) / float(samples_);
}
