// A PNG picture of one result field, for a quick look:
//   a scalar (or integer, boolean) field on a colour ramp from dark blue through magenta and
//     orange to yellow, over `range` (by default from 0, or the smallest value if it is
//     negative, to the largest value in the frame);
//   a vector field as colours 0.5 + 0.5 * v / m per component, m its largest magnitude;
//   a colour field as it is, with display gamma.
// Pixels where no camera sample hit anything are dark grey, and a pixel that samples hit in part
// is blended with the grey by its coverage, so that edges come out smooth.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "declaration.h"
#include "frames/frame.h"
#include "images/whole_file.h"

struct PreviewRange {
    double low;
    double high;
};

// Writes the picture into `picture`, which the caller names (whole_file.h). Returns the values that
// the picture's darkest and brightest colours stand for (per component for vectors and colours).
// Throws FileError when it cannot be written. Written with the fastest zlib level and no row
// filter: a quick look, not an archive.
PreviewRange writePngPreview(WholeFile& picture, const Frame& frame, const DeclaredField& field,
                             std::optional<PreviewRange> range);
