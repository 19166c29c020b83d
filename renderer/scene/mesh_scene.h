// The scene of a model from a mesh file: its objects where the file puts them, a key light, and a
// ground plane under it when asked for. The camera is placed apart (camera_placement.h).
#pragma once

#include <vector>

#include "scene/camera_placement.h"
#include "scene/scene.h"

// The bounding sphere of every object's points in world space. Throws std::runtime_error when the
// points span no extent (a model that is a single point).
BoundingSphere boundingSphere(const std::vector<SceneObject>& objects);

// The objects keep their indices (objectId = index + 1); the ground, when asked for, comes after
// them: a square, eight times the bounding sphere's radius each way, in the horizontal plane of
// the model's lowest point, so that it touches the model. `bounds` is boundingSphere(objects),
// which every caller has already (a sculpt's millions of points are not gone through again).
Scene meshScene(std::vector<SceneObject> objects, const BoundingSphere& bounds, bool withGround);
