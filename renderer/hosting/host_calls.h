// The host functions as a render answers them: one entry per function of the shader's list
// (shader_host_functions.h). The host library (host_library/) exports the functions themselves, so
// that a plug-in finds them in any process; each of them finds this table as the first thing
// behind the render state's hostData and calls the entry of its name. A state no render made (a
// null state or hostData) gets the answer of a failed call: 0, null.
#pragma once

#include "vantrel_host.h"

struct HostCalls {
#define VANTREL_HOST_CALL_ENTRY(name, result, parameters) result(*name) parameters;
#define VANTREL_HOST_TRANSFORM_ENTRY(name, kind, direction, space) \
    int32_t (*name)(RenderState * state, Vector * out, const Vector* in);
    VANTREL_HOST_FUNCTIONS(VANTREL_HOST_CALL_ENTRY, VANTREL_HOST_TRANSFORM_ENTRY)
#undef VANTREL_HOST_CALL_ENTRY
#undef VANTREL_HOST_TRANSFORM_ENTRY
};

// The table behind a state, or null.
inline const HostCalls* hostCallsOf(const RenderState* state) {
    if (state == nullptr || state->hostData == nullptr) return nullptr;
    return *static_cast<const HostCalls* const*>(state->hostData);
}

extern "C" {
// The host library's own file, for the renderer to load it into the process's global scope and to
// hand its handle to a plug-in with the binding layer.
const char* vantrel_host_library_path(void);
}
