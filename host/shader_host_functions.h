/* The host functions the shader calls and the spaces it can write its results in: the one list that
 * the host header's declarations, every host's exports (the reference renderer, the test hosts,
 * the fuzzer), the shader's choice of transforms and the build's lists of expected symbols are
 * made from. Append only: a new function or space goes at the end of its list.
 *
 * VANTREL_HOST_FUNCTIONS(CALL, TRANSFORM), one entry per host function:
 *   CALL(name, result, (parameters))   a function with a signature of its own
 *   TRANSFORM(name, kind, direction, space)
 *       int32_t name(RenderState* state, Vector* out, const Vector* in), whose result is not used:
 *       converts a `kind` (point, vector or normal) `to` the output space `space` from the host's
 *       internal space, or `from` it into the internal space.
 *
 * VANTREL_OUTPUT_SPACES(SPACE), one entry per space the outputSpace parameter can select:
 *   SPACE(space, value)   outputSpace `value` selects `space`; every other value is the host's
 *                         internal space, in which results are written untransformed. */
#ifndef VANTREL_SHADER_HOST_FUNCTIONS_H
#define VANTREL_SHADER_HOST_FUNCTIONS_H

/* clang-format off */
#define VANTREL_HOST_FUNCTIONS(CALL, TRANSFORM)                                                    \
    CALL(mi_phen_eval, void*, (RenderState* state, void* parameter))                               \
    CALL(mi_trace_reflection, int32_t, (Color* result, RenderState* state, const Vector* direction)) \
    TRANSFORM(mi_point_from_camera, point, from, Camera)                                           \
    TRANSFORM(mi_normal_from_camera, normal, from, Camera)                                         \
    TRANSFORM(mi_point_to_object, point, to, Object)                                               \
    TRANSFORM(mi_point_to_world, point, to, World)                                                 \
    TRANSFORM(mi_point_to_camera, point, to, Camera)                                               \
    TRANSFORM(mi_point_to_light, point, to, Light)                                                 \
    TRANSFORM(mi_vector_to_object, vector, to, Object)                                             \
    TRANSFORM(mi_vector_to_world, vector, to, World)                                               \
    TRANSFORM(mi_vector_to_camera, vector, to, Camera)                                             \
    TRANSFORM(mi_vector_to_light, vector, to, Light)                                               \
    TRANSFORM(mi_normal_to_object, normal, to, Object)                                             \
    TRANSFORM(mi_normal_to_world, normal, to, World)                                               \
    TRANSFORM(mi_normal_to_camera, normal, to, Camera)                                             \
    TRANSFORM(mi_normal_to_light, normal, to, Light)

#define VANTREL_OUTPUT_SPACES(SPACE) \
    SPACE(Object, 1)                 \
    SPACE(World, 2)                  \
    SPACE(Camera, 3)                 \
    SPACE(Light, 5)
/* clang-format on */

#endif
