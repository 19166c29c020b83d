// One surface sample as the host hands it to the shader: the surface at the point (its normals,
// derivatives and primitive) and the normal the render state gives the shader, which is the
// direction the plug-in probes along (and, against it, inward). Every source of samples (camera
// pixels, texels of a bake) produces these; what it puts in `normal` is how a source decides where
// the plug-in probes.
#pragma once

#include "scene/ray_tracer.h"

struct SurfaceSample {
    SurfaceHit surface;   // distance: the ray length the render state reports (0: no ray led here)
    Vec3 normal;          // unit; the render state's normal
    bool invertedNormal;  // whether `normal` is the surface's own normal turned round
};

// A hit of a ray going along `direction`, as a renderer shades it: the normal turned towards the
// ray, so that a surface seen from behind is shaded on the side that is seen.
inline SurfaceSample seenAlong(const SurfaceHit& hit, const Vec3& direction) {
    const bool facesAway = dot(hit.geometricNormal, direction) > 0.0;
    return {hit, facesAway ? -hit.normal : hit.normal, facesAway};
}

// A point of the surface that no ray led to (a texel of a bake): its own normal, never turned.
inline SurfaceSample onSurface(const SurfaceHit& point) {
    return {point, point.normal, false};
}
