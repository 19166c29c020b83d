/*
 * Turns one result field of a Frame into an 8-bit RGB PNG through libpng. writePngPreview finds
 * the field's channels and the coverage channel and measures the field's extent over the covered
 * pixels. It maps each pixel by field type: vectors around mid-grey, colours through a 2.2 gamma,
 * anything else along a five-stop ramp. It blends the result with the background by coverage,
 * hands the rows to writePng and returns the range the colours stand for.
 */
#include "images/png_preview.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/whole_file.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr Rgb kBackground{28, 28, 32};

// The nearest byte to a value in [0, 255].
uint8_t nearestByte(double v) {
    // Truncating v + 0.5 rounds to the nearest byte; callers keep v within [0, 255].
    return uint8_t(v + 0.5);
}

Rgb ramp(double t) {
    static constexpr std::array<std::array<double, 3>, 5> kStops = {
        {{13, 8, 135}, {126, 3, 168}, {204, 71, 120}, {248, 149, 64}, {240, 249, 33}}};
    // NaN, for example from 0/0 upstream, is shown as background.
    if (!std::isfinite(t)) return kBackground;
    t = std::clamp(t, 0.0, 1.0) * double(kStops.size() - 1);
    // t = 0.6 scales to 2.4, so i is 2 and f is 0.4, and red is 204*0.6 + 248*0.4 = 221.6, which
    // rounds to 222. t = 1 clamps i to 3 with f = 1, giving the last stop exactly.
    const std::size_t i = std::min(std::size_t(t), kStops.size() - 2);
    const double f = t - double(i);
    Rgb out;
    for (int c = 0; c < 3; ++c) out[c] = nearestByte(kStops[i][c] * (1 - f) + kStops[i + 1][c] * f);
    return out;
}

uint8_t unitToByte(double v) {
    // Non-finite values become 0; values outside [0, 1] are clipped to 0 or 255.
    if (!std::isfinite(v)) return 0;
    return nearestByte(std::clamp(v, 0.0, 1.0) * 255.0);
}

}  // namespace

namespace {

void writePng(WholeFile& picture, int width, int height, const std::vector<uint8_t>& rgb) {
    FILE* file = std::fopen(picture.partialPath().c_str(), "wb");
    if (!file) throw picture.failure(std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        throw picture.failure("libpng could not start");
    }
    // libpng reports errors by a long jump back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw picture.failure("libpng could not write it");
    }
    png_init_io(png, file);
    // The lowest zlib level and no row filter favour speed over file size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows are packed tightly, each width*3 bytes, in the order the pixel loop filled them.
        png_write_row(png, rgb.data() + std::size_t(y) * std::size_t(width) * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes are written at close, so a close failure is reported as well.
    if (std::fclose(file) != 0) throw picture.failure(std::strerror(errno));
}

}  // namespace

PreviewRange writePngPreview(WholeFile& picture, const Frame& frame, const DeclaredField& field,
                             std::optional<PreviewRange> range) {
    const std::size_t pixels = frame.pixelCount();
    const std::vector<std::string> names = channelNames(field);
    const int components = int(names.size());
    // Room for up to four components; channelNames decides how many are used.
    std::size_t at[4] = {};
    for (int c = 0; c < components; ++c) at[c] = frame.channel(names[std::size_t(c)]);
    const std::size_t coverageAt = frame.channel("coverage");
    const auto coverage = [&](std::size_t p) { return frame.pixel(p)[coverageAt]; };
    const auto component = [&](std::size_t p, int c) { return frame.pixel(p)[at[c]]; };

    // The extent of the values over the shaded pixels.
    double low = 0.0, high = -std::numeric_limits<double>::infinity(), largest = 0.0;
    for (std::size_t p = 0; p < pixels; ++p) {
        // The negated test also skips pixels whose coverage is NaN.
        if (!(coverage(p) > 0.0f)) continue;
        for (int c = 0; c < components; ++c) {
            const double v = component(p, c);
            if (!std::isfinite(v)) continue;
            low = std::min(low, v);
            high = std::max(high, v);
            largest = std::max(largest, std::abs(v));
        }
    }
    // A given range replaces both ends; largest stays measured and still scales vectors.
    if (range) {
        low = range->low;
        high = range->high;
    }
    // An empty, reversed or NaN range, such as all values 0, becomes [low, low + 1].
    if (!(high > low)) high = low + 1.0;
    if (!(largest > 0.0)) largest = 1.0;

    std::vector<uint8_t> rgb(pixels * 3);
    for (std::size_t p = 0; p < pixels; ++p) {
        Rgb out = kBackground;
        const double covered = coverage(p);
        if (covered > 0.0) {
            if (field.type == FieldType::kVector) {
                for (int c = 0; c < 3; ++c)
                    out[c] = unitToByte(0.5 + 0.5 * component(p, c) / largest);
            } else if (field.type == FieldType::kColor) {
                for (int c = 0; c < 3; ++c)
                    out[c] = unitToByte(std::pow(std::max(0.0f, component(p, c)), 1.0 / 2.2));
            } else {
                // Any other type uses only the first component along the ramp.
                out = ramp((component(p, 0) - low) / (high - low));
            }
            for (int c = 0; c < 3; ++c) {
                // Partial coverage blends with the background: a red of 222 at coverage 0.5 over
                // 28 gives 125.
                out[c] = nearestByte(out[c] * covered + kBackground[c] * (1.0 - covered));
            }
        }
        std::copy(out.begin(), out.end(), rgb.begin() + std::ptrdiff_t(3 * p));
    }
    writePng(picture, frame.width, frame.height, rgb);
    // The returned range is the one the colours show: plus or minus largest for vectors, [0, 1]
    // for colours, otherwise low and high after the fixes above.
    if (field.type == FieldType::kVector) return {-largest, largest};
    if (field.type == FieldType::kColor) return {0.0, 1.0};
    return {low, high};
}
