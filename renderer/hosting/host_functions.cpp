// The host functions the shader calls. The executable exports them, so that a plug-in without the
// binding layer has the dynamic loader bind them from this process, and one with it finds them in
// the module the renderer hands over (dlopen(nullptr)). Everything else in the executable stays
// hidden.
#include <cstring>

#include "hosting/parameter_values.h"
#include "hosting/render_states.h"
#include "scene/affine.h"
#include "vantrel_export.h"
#include "vantrel_host.h"

namespace {

using Convert = Vec3 (SpaceTransform::*)(const Vec3&) const;

// Writes the converted vector; a state the renderer did not make leaves `out` untouched. The space
// and the conversion are template arguments, so that each host function compiles to its own
// straight-line conversion.
template <OutputSpace space, Convert how>
int32_t convert(RenderState* state, Vector* out, const Vector* in) {
    const StateData* data = stateData(state);
    if (data == nullptr || out == nullptr || in == nullptr) return 0;
    *out = toVector((data->render->spaces->named(space, data->object)->*how)(toVec3(*in)));
    return 1;
}

void* phenEval(RenderState* state, void* parameter) {
    StateData* data = stateData(state);
    if (data == nullptr) return nullptr;
    const ShaderInstance::Connection* connection = data->render->instance->connectionAt(parameter);
    if (connection == nullptr) return nullptr;
    // The connected shader runs as the state's current shader and sees the state's point.
    const ShaderCall* running = state->shader;
    state->shader = &StateChain::kNoShader;
    const Vec3 world = data->render->spaces->world.pointToSpace(toVec3(state->point));
    writeNumberAs(connection->field->type, connection->shader.valueAt(world), data->value);
    state->shader = running;
    return data->value;
}

int32_t traceReflection(Color* result, RenderState* state, const Vector* direction) {
    const StateData* data = stateData(state);
    if (result == nullptr || data == nullptr || direction == nullptr) return 0;
    *result = Color{0.0f, 0.0f, 0.0f, 0.0f};
    RenderState* child = state->child;
    if (child == nullptr) return 0;  // the trace depth limit

    const Vec3 origin = toVec3(state->point);
    const Vec3 d = toVec3(*direction);
    const double len = length(d);
    const Vec3 unit = d * (1.0 / len);
    const bool somewhere = len > 0.0 && isFinite(d) && isFinite(origin);  // a direction to go
    const auto* excluded = static_cast<const PrimitiveId*>(state->primitive);
    const std::optional<SurfaceHit> hit =
        somewhere ? data->render->tracer->trace(origin, unit, excluded,
                                                data->render->sightFrom(data->object))
                  : std::nullopt;
    if (!hit) {
        describeMiss(*child);
        return 0;
    }
    describeHit(*child, *hit, unit);
    *result = data->render->scene->objects[hit->primitive.object].color;
    return 1;
}

}  // namespace

// The transforms of the host function list: `to` a space converts from the internal space into
// it, `from` a space the other way.
#define RENDER_CONVERSION_to(kind) &SpaceTransform::kind##ToSpace
#define RENDER_CONVERSION_from(kind) &SpaceTransform::kind##ToInternal
#define RENDER_CALL(name, result, parameters)
#define RENDER_TRANSFORM(name, kind, direction, space) \
    .name = &convert<outputSpace##space, RENDER_CONVERSION_##direction(kind)>,
const HostCalls kRenderHostCalls = {.mi_phen_eval = &phenEval,
                                    .mi_trace_reflection = &traceReflection,
                                    VANTREL_HOST_FUNCTIONS(RENDER_CALL, RENDER_TRANSFORM)};
#undef RENDER_CALL
#undef RENDER_TRANSFORM
#undef RENDER_CONVERSION_to
#undef RENDER_CONVERSION_from
