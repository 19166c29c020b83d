// Camera pixels as a source of surface samples: camera samples spread over each pixel
// (pixel_samples.h), each ray's nearest hit seen along the ray, the samples of a pixel shaded and
// averaged, over tiles on several threads.
#pragma once

#include "scene/scene.h"
#include "sources/sample_shading.h"

// The tiles a camera render is cut into, of this many pixels square.
inline constexpr int kCameraTileSize = 32;

// Renders what `camera`, standing at the origin of the internal space, sees in the run's image,
// tile by tile on the run's threads; each finished tile goes to `done`. An exception in any render
// thread (or in `done`) stops the others and is thrown again here.
ImageCounts renderTiles(const ShadingSetup& setup, const Camera& camera, const TileRun& run,
                        const TileDone& done);
