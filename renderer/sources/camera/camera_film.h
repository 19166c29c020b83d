// The camera's film: where the ray through a point of the image goes.
#pragma once

#include "scene/scene.h"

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
