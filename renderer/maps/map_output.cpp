/*
 * Plans and writes maps. planMap turns a --map name into frame channel indices, picks range
 * conventions from the channel kind, and asks the writer module for the format and bit depth. A
 * MapImage then collects values with add, works out its range, and either rounds each row to 8 or
 * 16 bits or copies the floats. It hands the rows to the writer through a callback. A MapImage
 * keeps a reference to its plan, and the plan keeps a pointer to its writer, so both must outlive
 * it.
 */
#include "maps/map_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "base/names.h"
#include "base/request_error.h"
#include "images/whole_file.h"
#include "maps/map_dither.h"

namespace {

// The formats that hold 16 bits per channel; every other integer format holds 8.
bool holdsSixteenBits(const std::string& format) {
    // These are compared against the image library's format names, as MapWriter::format returns
    // them.
    return format == "png" || format == "tiff";
}
bool isFloatFormat(const std::string& format) {
    return format == "openexr" || format == "hdr";
}

}  // namespace

MapPlan planMap(const MapWriter& writer, const std::vector<FrameChannel>& channels,
                const std::string& what, const std::string& path, std::optional<int> depth,
                std::optional<MapRange> range, bool dither) {
    MapPlan plan;
    plan.writer = &writer;
    plan.what = what;
    plan.path = path;
    plan.range = range;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // An exact channel name takes precedence and gives one channel; if the name occurs more
        // than once, the last match is kept.
        if (channels[c].name == what) plan.channels = {c};
    }
    if (plan.channels.empty()) {
        // Otherwise every channel of the named group is taken, in frame order; a vector field, for
        // example, gives its three channels.
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].group == what) plan.channels.push_back(c);
        }
    }
    if (plan.channels.empty()) {
        // The error lists each group once, in the order in which it first appears.
        std::vector<std::string> fields;
        for (const FrameChannel& c : channels) {
            if (std::find(fields.begin(), fields.end(), c.group) == fields.end())
                fields.push_back(c.group);
        }
        throw RequestError("--map: there is no field or channel '" + what +
                           "' (fields: " + joinedNames(fields) + ")");
    }
    // How the values are stored follows what they are, as the declaration says.
    using Kind = FrameChannel::Kind;
    // The first channel's kind decides the conventions for the whole map.
    const Kind kind = channels[plan.channels.front()].kind;
    plan.unitVector = kind == Kind::kUnitVectorPart;
    plan.unitRange = kind == Kind::kColorPart || kind == Kind::kFraction;
    // A range asked for is that of the values without a convention of their own.
    if (plan.unitVector || plan.unitRange) plan.range.reset();

    const std::optional<std::string> format = writer.format(path);
    if (!format) {
        throw RequestError("--map " + what + "=" + path +
                           ": no image writer takes that file's extension (PNG, TIFF, TGA, EXR, "
                           "...)");
    }
    plan.format = *format;
    // Dither applies only where values are rounded to integers.
    plan.dither = dither && !isFloatFormat(plan.format);
    if (isFloatFormat(plan.format)) {
        plan.bits = 32;
    } else {
        // For example, a PNG defaults to 16 bits and a TGA to 8, while --map-depth 16 on a TGA
        // throws.
        plan.bits = depth.value_or(holdsSixteenBits(plan.format) ? 16 : 8);
        if (plan.bits == 16 && !holdsSixteenBits(plan.format)) {
            throw RequestError("--map " + what + "=" + path + ": a " + plan.format +
                               " image cannot hold 16 bits per channel (--map-depth 8)");
        }
    }
    return plan;
}

MapImage::MapImage(const MapPlan& plan, int width, int height)
    : plan_(plan),
      width_(width),
      height_(height),
      values_(std::size_t(width) * std::size_t(height) * plan.channels.size(), 0.0f) {}

// Copies only the map's channels, picking them by index out of each pixel's `stride` values; the
// block must lie inside the image.
void MapImage::add(int x0, int y0, int width, int rows, const float* values, std::size_t stride) {
    const std::size_t n = plan_.channels.size();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* from = values + (std::size_t(y) * width + x) * stride;
            float* to = values_.data() + ((std::size_t(y0) + y) * width_ + x0 + x) * n;
            for (std::size_t c = 0; c < n; ++c) to[c] = from[plan_.channels[c]];
        }
    }
}

MapRange MapImage::range() const {
    if (plan_.range) return *plan_.range;
    if (plan_.unitVector) return {-1.0, 1.0};  // 0.5 + 0.5 v, as normal maps have it
    if (plan_.unitRange) return {0.0, 1.0};
    if (plan_.channels.size() == 1) {
        // A number: from 0, or its smallest value where it goes below 0 (a signed distance), to
        // its largest.
        double smallest = 0.0, largest = 0.0;
        // Non-finite values are skipped, and the range always includes 0. Values from 0.2 to 3
        // give 0 to 3; values from -1 to 2 give -1 to 2.
        for (float v : values_) {
            if (!std::isfinite(v)) continue;
            smallest = std::min(smallest, double(v));
            largest = std::max(largest, double(v));
        }
        // An all-zero map, or one with no finite value, gives 0 to 1, so the division in write
        // never divides by zero.
        if (!(largest > smallest)) largest = smallest + 1.0;
        return {smallest, largest};
    }
    // Other vectors: symmetric about 0, so that 0 is the middle of the format's range.
    double largest = 0.0;
    for (float v : values_) {
        if (std::isfinite(v)) largest = std::max(largest, std::abs(double(v)));
    }
    // For example, components of -0.4 and 2 give -2 to 2, and all zeros give -1 to 1.
    return {-(largest > 0.0 ? largest : 1.0), largest > 0.0 ? largest : 1.0};
}

void MapImage::write(WholeFile& file) const {
    const int n = int(plan_.channels.size());
    const MapRange r = range();
    // For example, a value of 1.5 in a range of 0 to 3 at 8 bits gives t = 0.5, which is 127.5 and
    // rounds to 128.
    const double largest = plan_.bits == 16 ? 65535.0 : 255.0;
    const auto level = [&](float v) {
        const double t = std::clamp((double(v) - r.low) / (r.high - r.low), 0.0, 1.0);
        return std::round(t * largest);
    };
    // Dithered, the offset moves a value by less than half a step, and the clamp keeps the ends.
    const auto ditheredLevel = [&](float v, int x, int y) {
        const double t = std::clamp((double(v) - r.low) / (r.high - r.low), 0.0, 1.0);
        // For example, a t * largest of 127.3 with an offset of 0.3 becomes 128, and with -0.2
        // becomes 127, so a flat region averages close to 127.3.
        return std::clamp(std::round(t * largest + ditherOffset(x, y)), 0.0, largest);
    };
    const std::size_t rowValues = std::size_t(width_) * std::size_t(n);
    const auto row = [&](int y, void* out) {
        const float* values = values_.data() + std::size_t(y) * rowValues;
        const auto write = [&](auto* to) {
            using Level = std::remove_pointer_t<decltype(to)>;
            if (!plan_.dither) {
                for (std::size_t i = 0; i < rowValues; ++i) to[i] = Level(level(values[i]));
                return;
            }
            for (std::size_t i = 0; i < rowValues; ++i)
                to[i] = Level(ditheredLevel(values[i], int(i / std::size_t(n)), y));
        };
        if (plan_.bits == 32) {
            // Float formats take the values unchanged, and the range plays no part.
            std::copy(values, values + rowValues, static_cast<float*>(out));
        } else if (plan_.bits == 16) {
            write(static_cast<uint16_t*>(out));
        } else {
            write(static_cast<uint8_t*>(out));
        }
    };
    try {
        // The writer pulls the rows through the callback, one y at a time. Its runtime_error is
        // turned into the WholeFile's own failure.
        plan_.writer->write(file.path(), file.partialPath(), width_, height_, n, plan_.bits, row);
    } catch (const std::runtime_error& e) {
        throw file.failure(e.what());
    }
}

std::string MapImage::describe(const std::string& path) const {
    // The text holds the format name and two %g numbers; snprintf cuts off anything past 95
    // characters.
    char text[96];
    if (plan_.bits == 32) {
        std::snprintf(text, sizeof text, "float %s", plan_.format.c_str());
    } else {
        const MapRange r = range();
        std::snprintf(text, sizeof text, "%d-bit %s, %g to %g%s", plan_.bits, plan_.format.c_str(),
                      r.low, r.high, plan_.dither ? ", dithered" : "");
    }
    return path + " (" + plan_.what + ", " + text + ")";
}
