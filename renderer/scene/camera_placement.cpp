#include "scene/camera_placement.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/constants.h"

namespace {

constexpr double kFill = 0.9;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

// From the target towards the camera: 30 degrees round from the front towards +x, 25 above.
Vec3 threeQuarterDirection() {
    const double round = radians(30.0), above = radians(25.0);
    return {std::sin(round) * std::cos(above), std::sin(above), std::cos(round) * std::cos(above)};
}

}  // namespace

CameraView framingView(const BoundingSphere& model, const Vec3& target, double verticalFovDegrees,
                       double aspect) {
    const double halfVertical = radians(verticalFovDegrees) * 0.5;
    const double halfHorizontal = std::atan(std::tan(halfVertical) * aspect);
    // A sphere of radius r fills a cone of half-angle a seen from r / sin(a) away; it is fitted
    // into nine tenths of the angle, so that a margin is left round the model.
    const double fit = model.radius / std::sin(kFill * std::min(halfVertical, halfHorizontal));
    const double distance = fit + length(target - model.centre);
    return {target + threeQuarterDirection() * distance, target, verticalFovDegrees};
}

Camera placeCamera(const CameraView& view, const CameraRequest& request) {
    const Vec3 target = request.target.value_or(view.target);
    Vec3 position = request.position.value_or(view.position);
    Vec3 up = request.up;
    if (request.turntableDegrees != 0.0) {
        const Affine turn = Affine::rotation({0.0, 1.0, 0.0}, request.turntableDegrees);
        position = target + turn.vector(position - target);
        up = turn.vector(up);
    }
    const Vec3 sight = target - position;
    if (!(length(sight) > 0.0)) {
        throw std::runtime_error("the camera's position is its target: it has no direction");
    }
    if (!(length(cross(normalized(sight), normalized(up))) > 1e-9)) {
        throw std::runtime_error("the camera's up direction lies along its line of sight");
    }
    Camera camera;
    camera.cameraToWorld = Affine::lookAt(position, target, up);
    camera.verticalFovDegrees = request.verticalFovDegrees.value_or(view.verticalFovDegrees);
    return camera;
}
