// Where the camera stands: the scene's own view, or a view that frames a model, changed by what
// the command line asks for.
#pragma once

#include <optional>

#include "scene/scene.h"

// What the command line says about the camera; anything left out comes from the scene's view.
struct CameraRequest {
    std::optional<Vec3> position;
    std::optional<Vec3> target;
    Vec3 up{0.0, 1.0, 0.0};
    std::optional<double> verticalFovDegrees;
    double turntableDegrees = 0.0;  // about the vertical (world y) axis through the target
};

struct CameraView {
    Vec3 position;
    Vec3 target;
    double verticalFovDegrees;
};

// The smallest sphere round a model's points that the framing uses (centre of the bounding box,
// radius to the farthest point).
struct BoundingSphere {
    Vec3 centre;
    double radius = 0.0;
};

// The vertical field of view a model is framed with unless the command line says otherwise.
inline constexpr double kModelFovDegrees = 40.0;

// The default view of a model: from the front (+z) and above, turned a third of a right angle
// towards +x, at the distance from `target` at which the whole bounding sphere fits into the
// frame of the given vertical field of view and width / height, with a margin, when the target is
// the sphere's centre.
CameraView framingView(const BoundingSphere& model, const Vec3& target, double verticalFovDegrees,
                       double aspect);

// The camera of `view` changed by the request and then turned about the vertical axis through
// its target. Throws std::runtime_error when the position is the target or the up direction lies
// along the line of sight.
Camera placeCamera(const CameraView& view, const CameraRequest& request);
