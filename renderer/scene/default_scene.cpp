/*
 * Builds the built-in scene: a ground quad and a light aimed at the origin, then a sphere, a slab
 * and a torus placed by the default_scene constants, along with the camera view those constants
 * give.
 */
#include "scene/default_scene.h"

#include <cmath>

#include "base/constants.h"
#include "scene/mesh_shapes.h"

namespace default_scene {

Affine sphereToWorld() {
    // Products apply right to left, so each shape is scaled, then turned, then moved to its
    // centre.
    return Affine::translation(kSphereCentre) *
           Affine::rotation(kSphereTurnAxis, kSphereTurnDegrees) * Affine::scaling(kSphereRadius);
}

Affine slabToWorld() {
    return Affine::translation(kSlabCentre) * Affine::rotation({0, 0, 1}, kSlabTiltDegrees) *
           Affine::scaling(kSlabSize);
}

Affine torusToWorld() {
    const Affine shape = Affine::rotation({1, 0, 0}, kTorusTiltDegrees) *
                         Affine::scaling({1.0, kTorusFlattening, 1.0});
    // The lowest point of the turned torus: on the ring's lowest side, where the tube's ellipse
    // reaches furthest down.
    const double tilt = kTorusTiltDegrees * kPi / 180.0;
    const double alongAxis = kTorusFlattening * kTorusMinorRadius * std::cos(tilt);
    const double acrossAxis = kTorusMinorRadius * std::sin(tilt);
    // For a tilt t, the tube's cross-section ellipse reaches sqrt((f·r·cos t)² + (r·sin t)²) below
    // the ring, which itself drops R·sin t on its low side; t = 0 gives f·r.
    const double lowest = std::sqrt(alongAxis * alongAxis + acrossAxis * acrossAxis) +
                          kTorusMajorRadius * std::sin(tilt);
    // Lifting the centre by that depth puts the torus's lowest point at y = 0.
    return Affine::translation({kTorusX, lowest, kTorusZ}) * shape;
}

}  // namespace default_scene

namespace {

using namespace default_scene;

Scene groundAndLight() {
    Scene scene;
    scene.objects.push_back(
        {"ground", Affine{}, Color{0.55f, 0.55f, 0.5f, 1.0f}, groundQuad(kGroundHalfSize)});
    scene.lightToWorld = Affine::lookAt(kLightPosition, {0, 0, 0}, {0, 1, 0});
    return scene;
}

}  // namespace

Scene defaultScene() {
    Scene scene = groundAndLight();
    scene.objects.push_back(
        {"sphere", sphereToWorld(), Color{0.85f, 0.25f, 0.2f, 1.0f}, UnitSphere{}});
    scene.objects.push_back(
        {"slab", slabToWorld(), Color{0.2f, 0.45f, 0.85f, 1.0f}, centredBox({1, 1, 1})});
    scene.objects.push_back({"torus", torusToWorld(), Color{0.9f, 0.75f, 0.2f, 1.0f},
                             torus(kTorusMajorRadius, kTorusMinorRadius, 96, 48)});
    return scene;
}

CameraView defaultSceneView() {
    return {kCameraEye, kCameraTarget, kCameraFovDegrees};
}
