/*
 * Maps an image point to a unit ray through a film one unit ahead, sized by the vertical field of
 * view and the image's aspect ratio.
 */
#include "sources/camera/camera_film.h"

#include <cmath>

#include "base/constants.h"

CameraFilm::CameraFilm(const Camera& camera, int width, int height)
    : halfWidth_(0.0), halfHeight_(0.0), width_(width), height_(height) {
    // Degrees times pi over 360 is half the angle in radians.
    halfHeight_ = std::tan(camera.verticalFovDegrees * kPi / 360.0);
    halfWidth_ = halfHeight_ * width_ / height_;
}

Vec3 CameraFilm::ray(double x, double y) const {
    const double sx = (2.0 * x / width_ - 1.0) * halfWidth_;
    const double sy = (1.0 - 2.0 * y / height_) * halfHeight_;
    return normalized({sx, sy, -1.0});
}

Vec3 cameraRay(const Camera& camera, int width, int height, double x, double y) {
    return CameraFilm(camera, width, height).ray(x, y);
}
