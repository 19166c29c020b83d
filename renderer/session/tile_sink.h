// Where a job's finished tiles go. A session hands every image it makes to a sink: begin, each
// finished tile, end. One sink keeps the images in memory (frame_sink.h), one writes them to files
// (file_sink.h); a front end picks one, or writes its own.
#pragma once

#include <vector>

#include "frames/frame_channels.h"
#include "images/exr_output.h"
#include "sources/bake/uv_layout.h"
#include "sources/sample_shading.h"

// One image of a job: a camera render's frame, or a bake's unit square or UDIM tile.
struct JobImage {
    int tile = 0;   // the UDIM tile, or 0
    int frame = 0;  // a turntable's frame (from 1), or 0
    int width = 0, height = 0;
    UvRect rect{0.0, 0.0, 1.0, 1.0};  // a bake's rectangle of texture space
};

class TileSink {
   public:
    virtual ~TileSink() = default;
    // Which of the job's channels the sink reads: only those are summed (the rest of a tile's
    // values are 0). By default all of them.
    virtual std::vector<bool> channelsRead(const std::vector<FrameChannel>& channels) const {
        return std::vector<bool>(channels.size(), true);
    }
    // The image begins; `attributes` say how it is made (for the headers of its files).
    virtual void begin(const JobImage& image, const ExrAttributes& attributes) = 0;
    // A finished tile of it, from the render threads, one at a time. What it throws stops the run.
    virtual void add(const FinishedTile& tile) = 0;
    // Every tile of the image has been handed over.
    virtual void end(const JobImage& image, const ImageCounts& counts) = 0;
};
