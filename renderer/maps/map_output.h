// Maps: one image file per result field (or per channel, or coverage), as engines and texturing
// tools take them, in whatever format the path's extension names, written through OpenImageIO
// (the map writer module, map_writer.h).
//   a scalar field or one channel: one grey channel; a vector field: three; a colour field: four.
//   integer formats (PNG, TIFF, TGA, ...) map the values linearly from a range onto 0 to the
//   format's largest value, clamped, dithered when asked for; float formats (EXR, HDR) hold the
//   values themselves.
// A map holds every pixel's or texel's values as they are, padding included: nothing is blended
// with a background.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "frames/frame_channels.h"
#include "images/whole_file.h"
#include "maps/map_writer.h"

struct MapRange {
    double low, high;
};

// What one --map asks for, checked against the channels and the image library before anything
// is rendered.
struct MapPlan {
    std::string what;                   // the field or channel, as the user named it
    std::string path;                   // may hold <UDIM>
    std::vector<std::size_t> channels;  // indices into the frame's channels: 1, 3 or 4
    std::string format;                 // the image library's name for the path's format
    int bits;                           // 8 or 16 for an integer format; 32: float
    std::optional<MapRange> range;      // the range asked for; none: the map's own default
                                        // (unit vectors, colours and coverage keep theirs)
    bool unitVector;                    // a normal or derivative: 0.5 + 0.5 v by default
    bool unitRange;                     // a colour or coverage: 0 to 1 by default
    bool dither;                        // an integer format's values dithered (map_dither.h)
    const MapWriter* writer;
};

// Throws RequestError when `what` is no field or channel of `channels`, when no writer takes the
// path's extension, or when the format cannot hold `depth` bits (8 or 16; none: 16 where the format
// has it, else 8). With `dither`, an integer format's values are dithered before they are rounded
// (map_dither.h); a float format's are kept as they are.
MapPlan planMap(const MapWriter& writer, const std::vector<FrameChannel>& channels,
                const std::string& what, const std::string& path, std::optional<int> depth,
                std::optional<MapRange> range, bool dither = false);

// One map's values for a whole image, gathered as its tiles or its frame are finished.
class MapImage {
   public:
    MapImage(const MapPlan& plan, int width, int height);

    // Takes the map's channels of `rows` rows from (x0, y0), `width` pixels each, `stride` values
    // per pixel (the frame's or tile's channel count).
    void add(int x0, int y0, int width, int rows, const float* values, std::size_t stride);

    // The range written: the one asked for or the map's default (a scalar's 0, or its smallest
    // value when negative, to its largest). Meaningless for a float format.
    MapRange range() const;

    // Writes the map into `file`, in the format of its path, which the caller names when whole
    // (whole_file.h). Throws FileError.
    void write(WholeFile& file) const;

    // "PATH (FIELD, 16-bit png, 0 to 2)", for the summary.
    std::string describe(const std::string& path) const;

   private:
    const MapPlan& plan_;
    int width_, height_;
    std::vector<float> values_;  // plan_.channels.size() per pixel
};
