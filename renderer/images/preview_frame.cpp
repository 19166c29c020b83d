/*
 * Keeps a reduced copy of a large image that arrives tile by tile. The constructor picks a step
 * that keeps the frame at most kLargest pixels across. It keeps only the shown field's channels
 * and the coverage channels, and records in from_ where each kept channel sits in the image. add()
 * then copies, from each tile, just the pixels whose image coordinates are multiples of the step.
 */
#include "images/preview_frame.h"

#include <algorithm>

namespace {

// Returns the channels in image order, and appends each one's image index to `from`, so the two
// line up index for index.
std::vector<FrameChannel> shownChannels(const std::vector<FrameChannel>& channels,
                                        const DeclaredField& shown,
                                        std::vector<std::size_t>& from) {
    std::vector<FrameChannel> kept;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (channels[c].group == shown.name ||
            channels[c].source == FrameChannel::Source::kCoverage) {
            kept.push_back(channels[c]);
            from.push_back(c);
        }
    }
    return kept;
}

}  // namespace

// The ceiling of the longer side over kLargest, at least 1: 3000 x 2000 gives (3000 + 1023) / 1024
// = 3, a picture of 1000 x 667.
int PreviewFrame::step(int width, int height) {
    return std::max(1, (std::max(width, height) + kLargest - 1) / kLargest);
}

// step_ and from_ are declared before frame_, so frame_'s initializer sees step_ already set and
// fills from_ through shownChannels.
PreviewFrame::PreviewFrame(int width, int height, const std::vector<FrameChannel>& channels,
                           const DeclaredField& shown)
    : step_(step(width, height)),
      channelCount_(channels.size()),
      frame_(sizeOf(width, step_), sizeOf(height, step_), shownChannels(channels, shown, from_)) {}

// The test uses image coordinates, not tile coordinates, so tiles of any size and order land on
// one grid: with step 3, pixel (6, 9) becomes picture pixel (2, 3).
void PreviewFrame::add(int x0, int y0, int x1, int y1, const float* values) {
    const int width = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        if (y % step_) continue;
        for (int x = x0; x < x1; ++x) {
            if (x % step_) continue;
            const float* texel = values + (std::size_t(y - y0) * width + (x - x0)) * channelCount_;
            float* pixel = frame_.pixel(std::size_t(y / step_) * frame_.width + x / step_);
            for (std::size_t c = 0; c < from_.size(); ++c) pixel[c] = texel[from_[c]];
        }
    }
}
