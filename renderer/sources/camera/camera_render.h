// Camera pixels as a source of surface samples: camera samples spread over each pixel
// (pixel_samples.h), each ray's nearest hit seen along the ray, the samples of a pixel shaded and
// averaged into a frame, over tiles on several threads.
#pragma once

#include <string>

#include "frames/frame.h"
#include "scene/scene.h"
#include "sources/sample_shading.h"

struct CameraSettings {
    int samples = 1;  // camera samples per pixel
    int threads = 1;
    int tileSize = 32;
    bool progress = true;
    std::string what = "rendering";  // on the progress bar
};

// Fills `frame` (whose channels are the setup's) with what `camera`, standing at the origin of
// the internal space, sees. An exception in any render thread stops the others and is thrown
// again here.
void renderFrame(const ShadingSetup& setup, const Camera& camera, const CameraSettings& settings,
                 Frame& frame);
