// Writes a job's images to files as the command line asks for them: the EXR image of the channels
// asked for, its PNG picture, and maps. A bake's images are streamed tile by tile into a tiled EXR
// image, a picture of every k-th texel and the maps, so that memory grows with the tiles in flight
// and not with the resolution; a camera render's frame is kept whole and written when it is done
// (its picture's colour ramp spans the whole frame). Every file takes its name only when whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "images/png_preview.h"
#include "session/output_request.h"
#include "session/session.h"
#include "session/tile_sink.h"

class FileSink : public TileSink {
   public:
    // Checks the outputs against the session's declaration before anything is read or shaded:
    // throws RequestError for an unknown field or channel, a map format no writer takes or a depth
    // it cannot hold, std::runtime_error when the map writer cannot be loaded or what the sink
    // holds at once would not fit into memory.
    FileSink(const Session& session, OutputRequest outputs);
    ~FileSink() override;

    // What one image wrote, for a summary.
    struct Written {
        int tile;
        ImageFilePaths paths;
        PreviewRange pngRange;          // what the picture's colour ramp spans
        std::vector<std::string> maps;  // "PATH (FIELD, 16-bit png, 0 to 2)", in order
    };
    const std::vector<Written>& written() const { return written_; }
    const OutputRequest& outputs() const;
    std::size_t exrChannelCount() const;
    const DeclaredField& shownField() const;
    // Seconds spent writing whole images after their tiles were done (a camera render's).
    double writeSeconds() const { return writeSeconds_; }

    // A file an image writes, with what it takes on disk: its bytes uncompressed, and the fewest
    // its compression could make of them (for an estimate before anything is written).
    struct PlannedFile {
        std::string path;
        double rawBytes;
        double leastBytes;
    };
    std::vector<PlannedFile> plannedFiles(const JobImage& image) const;

    // Drops the image being made, if any, and the files written of it so far: after a run that
    // failed or was stopped.
    void abandon();

    // The EXR image's channels, the picture's field and coverage, and the maps'.
    std::vector<bool> channelsRead(const std::vector<FrameChannel>& channels) const override;

    void begin(const JobImage& image, const ExrAttributes& attributes) override;
    void add(const FinishedTile& tile) override;
    void end(const JobImage& image, const ImageCounts& counts) override;

   private:
    struct Plan;
    struct Image;
    std::unique_ptr<Plan> plan_;
    std::unique_ptr<Image> image_;  // the one being made
    std::vector<Written> written_;
    double writeSeconds_ = 0.0;
};
