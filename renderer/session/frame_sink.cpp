/*
 * Copies finished tiles into one whole Frame per image, keeping only the chosen channels in their
 * chosen order. The constructor fixes the frames' layout. begin checks memory and appends an
 * image, and add writes into the last image begun, so add must follow begin.
 */
#include "session/frame_sink.h"

#include <numeric>

#include "base/request_error.h"
#include "session/memory_check.h"

FrameSink::FrameSink(const std::vector<FrameChannel>& channels, std::vector<std::size_t> kept)
    : channelCount_(channels.size()), kept_(std::move(kept)) {
    if (kept_.empty()) {
        // An empty list becomes 0 to n-1: every channel in frame order.
        kept_.resize(channels.size());
        std::iota(kept_.begin(), kept_.end(), std::size_t(0));
    }
    for (std::size_t c : kept_) {
        if (c >= channels.size()) throw RequestError("no channel " + std::to_string(c));
        layout_.push_back(channels[c]);
    }
}

std::vector<bool> FrameSink::channelsRead(const std::vector<FrameChannel>& channels) const {
    std::vector<bool> read(channels.size(), false);
    for (std::size_t c : kept_) read[c] = true;
    return read;
}

void FrameSink::begin(const JobImage& image, const ExrAttributes& attributes) {
    checkFrameFitsInMemory(image.width, image.height, layout_.size(), 0);
    images_.push_back({image, Frame(image.width, image.height, layout_), attributes});
}

void FrameSink::add(const FinishedTile& finished) {
    Frame& frame = images_.back().frame;
    const ImageTile& t = finished.tile;
    const int width = t.x1 - t.x0;
    if (kept_.size() == channelCount_) {
        frame.place(t.x0, t.y0, width, t.y1 - t.y0, finished.values);
        return;
    }
    const std::size_t n = kept_.size();
    for (int y = t.y0; y < t.y1; ++y) {
        for (int x = t.x0; x < t.x1; ++x) {
            const float* from =
                finished.values + (std::size_t(y - t.y0) * width + (x - t.x0)) * channelCount_;
            float* to = frame.pixel(std::size_t(y) * std::size_t(frame.width) + x);
            for (std::size_t c = 0; c < n; ++c) to[c] = from[kept_[c]];
        }
    }
}
