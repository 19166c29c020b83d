// Where in a pixel its camera samples lie.
#pragma once

#include <array>
#include <vector>

// `count` positions in the unit square, the same every time: the Hammersley points, shifted by
// half a stratum so that a single sample lies at the centre. Every column of width 1 / count holds
// exactly one of them, and for a power of two every dyadic box of area 1 / count too (4 samples
// put one in each quadrant, 16 one in each cell of the 4 x 4 grid).
std::vector<std::array<double, 2>> pixelSamplePositions(int count);
