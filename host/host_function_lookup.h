// For C++ code that picks the shader's host functions by output space or names them in a log: what
// shader_host_functions.h says of each, as constant expressions.
#pragma once

#include <cstdint>

#include "vantrel_host.h"

// Every host function the shader calls, in the list's order.
enum class ShaderHostFunction : uint8_t {
#define VANTREL_ENUMERATE_CALL(name, result, parameters) name,
#define VANTREL_ENUMERATE_TRANSFORM(name, kind, direction, space) name,
    VANTREL_HOST_FUNCTIONS(VANTREL_ENUMERATE_CALL, VANTREL_ENUMERATE_TRANSFORM)
#undef VANTREL_ENUMERATE_CALL
#undef VANTREL_ENUMERATE_TRANSFORM
};

#define VANTREL_ONE_MORE(...) +1
#define VANTREL_NONE_MORE(...)
// How many host functions the list has, and how many of them are transforms.
constexpr int kShaderHostFunctionCount =
    0 VANTREL_HOST_FUNCTIONS(VANTREL_ONE_MORE, VANTREL_ONE_MORE);
constexpr int kShaderHostTransformCount =
    0 VANTREL_HOST_FUNCTIONS(VANTREL_NONE_MORE, VANTREL_ONE_MORE);
#undef VANTREL_ONE_MORE
#undef VANTREL_NONE_MORE

constexpr const char* hostFunctionName(ShaderHostFunction function) {
    constexpr const char* kNames[] = {
#define VANTREL_NAME_CALL(name, result, parameters) #name,
#define VANTREL_NAME_TRANSFORM(name, kind, direction, space) #name,
        VANTREL_HOST_FUNCTIONS(VANTREL_NAME_CALL, VANTREL_NAME_TRANSFORM)
#undef VANTREL_NAME_CALL
#undef VANTREL_NAME_TRANSFORM
    };
    return kNames[static_cast<int>(function)];
}

using HostTransformFn = int32_t (*)(RenderState* state, Vector* out, const Vector* in);

// One thing for each kind of transform into an output space.
template <class T>
struct ByTransformKind {
    T point, vector, normal;
};

// The list's transforms into an output space, as the TRANSFORM entries pair kind and space: `pick`
// is each entry's direction (to, from), its kind, space and name, in this order.
#define VANTREL_PICK_TRANSFORM_from(picked, wanted, name, kind, space)
#define VANTREL_PICK_TRANSFORM_to(picked, wanted, name, kind, space) \
    if ((wanted) == outputSpace##space) (picked).kind = name;
#define VANTREL_SKIP_CALL(name, result, parameters)

// The transforms into `outputSpace`; all null for a value that names no space (internal space).
constexpr ByTransformKind<HostTransformFn> transformsInto(int32_t outputSpace) {
    ByTransformKind<HostTransformFn> picked{nullptr, nullptr, nullptr};
#define VANTREL_PICK_FUNCTION(name, kind, direction, space) \
    VANTREL_PICK_TRANSFORM_##direction(picked, outputSpace, name, kind, space)
    VANTREL_HOST_FUNCTIONS(VANTREL_SKIP_CALL, VANTREL_PICK_FUNCTION)
#undef VANTREL_PICK_FUNCTION
    return picked;
}

// The same, as the functions' places in the list; ShaderHostFunction(0) (no transform) for internal
// space.
constexpr ByTransformKind<ShaderHostFunction> transformFunctionsInto(int32_t outputSpace) {
    ByTransformKind<ShaderHostFunction> picked{};
#define VANTREL_PICK_ENUMERATOR(name, kind, direction, space) \
    VANTREL_PICK_TRANSFORM_##direction(picked, outputSpace, ShaderHostFunction::name, kind, space)
    VANTREL_HOST_FUNCTIONS(VANTREL_SKIP_CALL, VANTREL_PICK_ENUMERATOR)
#undef VANTREL_PICK_ENUMERATOR
    return picked;
}

// Whether `outputSpace` names a space of the list.
constexpr bool isNamedOutputSpace(int32_t outputSpace) {
#define VANTREL_IS_SPACE(space, value) \
    if (outputSpace == (value)) return true;
    VANTREL_OUTPUT_SPACES(VANTREL_IS_SPACE)
#undef VANTREL_IS_SPACE
    return false;
}

// Whether `function` transforms a point into an output space.
constexpr bool isPointIntoOutputSpace(ShaderHostFunction function) {
#define VANTREL_IS_POINT_INTO(space, value) \
    if (transformFunctionsInto(value).point == function) return true;
    VANTREL_OUTPUT_SPACES(VANTREL_IS_POINT_INTO)
#undef VANTREL_IS_POINT_INTO
    return false;
}

// The place of a transform among the list's TRANSFORM entries, counted from 0; -1 for a CALL.
constexpr int transformIndex(ShaderHostFunction function) {
    int index = 0;
#define VANTREL_COUNT_CALL(name, result, parameters) \
    if (function == ShaderHostFunction::name) return -1;
#define VANTREL_COUNT_TRANSFORM(name, kind, direction, space) \
    if (function == ShaderHostFunction::name) return index;   \
    ++index;
    VANTREL_HOST_FUNCTIONS(VANTREL_COUNT_CALL, VANTREL_COUNT_TRANSFORM)
#undef VANTREL_COUNT_CALL
#undef VANTREL_COUNT_TRANSFORM
    return -1;
}

#undef VANTREL_PICK_TRANSFORM_from
#undef VANTREL_PICK_TRANSFORM_to
#undef VANTREL_SKIP_CALL
