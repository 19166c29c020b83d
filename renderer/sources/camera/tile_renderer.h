// Renders a frame over tiles on several threads: camera samples spread over each pixel, at every
// hit the sample shader with that hit's render state, and the samples of a pixel accumulated into
// its channel values (sample_accumulator.h).
#pragma once

#include <cstddef>

#include "frame.h"
#include "render_states.h"
#include "sample_shader.h"

struct TileSettings {
    int threads = 1;
    int tileSize = 32;
    int samples = 1;  // camera samples per pixel (pixel_samples.h)
    bool progress = true;
};

// The camera's rays through an image of the given size.
class CameraFilm {
   public:
    CameraFilm(const Camera& camera, int width, int height);
    // The ray through the film point (x, y), in pixels from the image's top left corner (a
    // pixel's centre is at + 0.5), in internal (camera) space: from the origin, unit length.
    Vec3 ray(double x, double y) const;

   private:
    double halfWidth_, halfHeight_;  // of the film one unit in front of the camera
    double width_, height_;
};

// The same for one ray.
Vec3 cameraRay(const Camera& camera, int width, int height, double x, double y);

// Fills `frame`; the shader's result blocks must be `resultSize` bytes. An exception in any render
// thread stops the others and is thrown again here.
void renderFrame(const RenderContext& context, const SampleShader& shader, std::size_t resultSize,
                 const TileSettings& settings, Frame& frame);
