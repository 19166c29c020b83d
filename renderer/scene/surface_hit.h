// A point of a surface as a ray that hits there sees it, and the primitive it lies on.
#pragma once

#include <cstdint>

#include "scene/affine.h"

// One primitive of the scene: a triangle of a mesh, or a whole sphere. The render state's
// current-primitive handle points at the copy its state keeps (nothing per triangle is stored for
// handles: a trace excludes a primitive by these numbers, not by the handle's address).
struct PrimitiveId {
    uint32_t object;
    uint32_t primitive;
};

// What a ray hit, in internal space.
struct SurfaceHit {
    double distance;  // from the ray's origin to `point`
    Vec3 point;       // on the surface
    Vec3 normal;      // unit shading normal, facing the way the surface's own normal does
    // Unit normal of the primitive, on the same side as `normal`, at a ray's hit (what turns the
    // hit towards the ray); zero at a point no ray led to (distance 0).
    Vec3 geometricNormal;
    Vec3 dPdu, dPdv;  // first derivatives of the surface's parametrisation
    PrimitiveId primitive;
};
