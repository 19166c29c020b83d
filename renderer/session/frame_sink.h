// Keeps every image of a job whole in memory, one frame per image (a camera render's, or each of a
// bake's unit square or UDIM tiles): what a front end that hands values on in memory takes (the
// Python module's arrays).
#pragma once

#include <cstddef>
#include <vector>

#include "frames/frame.h"
#include "session/tile_sink.h"

class FrameSink : public TileSink {
   public:
    // Keeps the channels `kept` (indices into `channels`, in that order; empty: all of them).
    // Throws RequestError when an index is not a channel's.
    explicit FrameSink(const std::vector<FrameChannel>& channels,
                       std::vector<std::size_t> kept = {});

    struct Image {
        JobImage image;
        Frame frame;
        ExrAttributes attributes;
    };
    // The images begun so far, in the order the job made them.
    std::vector<Image>& images() { return images_; }

    std::vector<bool> channelsRead(const std::vector<FrameChannel>& channels) const override;

    void begin(const JobImage& image, const ExrAttributes& attributes) override;
    void add(const FinishedTile& tile) override;
    void end(const JobImage&, const ImageCounts&) override {}

   private:
    std::size_t channelCount_;  // of a tile's values
    std::vector<std::size_t> kept_;
    std::vector<FrameChannel> layout_;  // of the frames
    std::vector<Image> images_;
};
