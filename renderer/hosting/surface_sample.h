// One surface sample shaded: a ray's hit described in the sample's render state, as a production
// renderer hands it to a shader, and the shader run on it. Camera pixels are one source of such
// samples; any other (a texel of a bake) goes through the same call.
#pragma once

#include "render_states.h"
#include "sample_shader.h"

// Fills `result` (a result block) for the hit of a ray along `direction` (internal space).
inline void shadeSurfaceSample(const RenderContext& context, const SampleShader& shader,
                               StateChain& states, const SurfaceHit& hit, const Vec3& direction,
                               void* result) {
    RenderState& state = states.freshSample();
    describeHit(state, hit, direction);
    state.shader = context.instance->call();
    shader.shade(result, state);
}
