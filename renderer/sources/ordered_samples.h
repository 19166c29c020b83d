// A batch of samples kept to be shaded together, in an order of their rays rather than of their
// pixels: rays that go the same way from points near each other follow one another, so that the
// ray tracer finds the nodes it walks and the triangles it hits still in the cache. A cone's
// directions, turned at random from pixel to pixel, otherwise send each ray somewhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosting/render_states.h"

class OrderedSamples {
   public:
    // Starts a batch of `slots` samples (a pixel's samples take consecutive slots), none of them
    // held yet; each held one keeps `keptWords` words of its own.
    void reset(std::size_t slots, std::size_t keptWords);

    // Holds the sample of slot `slot`; its words to keep follow.
    uint32_t* add(std::size_t slot, const DescribedSample& sample);

    bool holds(std::size_t slot) const { return held_[slot] != 0; }
    const uint32_t* kept(std::size_t slot) const { return kept_.data() + slot * keptWords_; }
    std::size_t size() const { return samples_.size(); }

    // Runs `shade(sample, kept)` for every held sample, in the order of their rays: by direction,
    // then by origin within the batch's bounds.
    template <class Shade>
    void inRayOrder(Shade&& shade) {
        sortByRay();
        for (const uint32_t i : order_) {
            shade(samples_[i], kept_.data() + std::size_t(slots_[i]) * keptWords_);
        }
    }

   private:
    void sortByRay();

    std::size_t keptWords_ = 0;
    std::vector<uint8_t> held_;                   // by slot
    std::vector<uint32_t> kept_;                  // by slot, keptWords_ each
    std::vector<DescribedSample> samples_;        // held, in the order added
    std::vector<uint32_t> slots_;                 // of each held sample
    std::vector<uint32_t> order_, keys_, spare_;  // the sort's work
};
