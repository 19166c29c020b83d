// The host library: the host functions the shader calls, exported by a small shared library of
// their own, so that a plug-in finds them in whatever process hosts it (the renderer, a Python
// interpreter, a DCC). The renderer loads this library into the process's global scope before it
// loads a plug-in: a plug-in without the binding layer then has the loader bind the functions from
// here, and one with it is handed this library's handle. Each function calls the answer of the
// render the state belongs to (hosting/host_calls.h); the library keeps nothing of its own.
#include <dlfcn.h>

#include "host_function_lookup.h"
#include "hosting/host_calls.h"
#include "vantrel_export.h"

// The two calls are written out; every transform is made from the list. A new call needs its
// forwarding here.
static_assert(kShaderHostFunctionCount - kShaderHostTransformCount == 2,
              "every call of the host function list is forwarded below");

extern "C" {

VANTREL_EXPORT void* mi_phen_eval(RenderState* state, void* parameter) {
    const HostCalls* calls = hostCallsOf(state);
    return calls ? calls->mi_phen_eval(state, parameter) : nullptr;
}

VANTREL_EXPORT int32_t mi_trace_reflection(Color* result, RenderState* state,
                                           const Vector* direction) {
    const HostCalls* calls = hostCallsOf(state);
    return calls ? calls->mi_trace_reflection(result, state, direction) : 0;
}

#define HOST_LIBRARY_CALL(name, result, parameters)
#define HOST_LIBRARY_TRANSFORM(name, kind, direction, space)                         \
    VANTREL_EXPORT int32_t name(RenderState* state, Vector* out, const Vector* in) { \
        const HostCalls* calls = hostCallsOf(state);                                 \
        return calls ? calls->name(state, out, in) : 0;                              \
    }
VANTREL_HOST_FUNCTIONS(HOST_LIBRARY_CALL, HOST_LIBRARY_TRANSFORM)
#undef HOST_LIBRARY_CALL
#undef HOST_LIBRARY_TRANSFORM

VANTREL_EXPORT const char* vantrel_host_library_path(void) {
    static const char kInside = 0;
    Dl_info info{};
    return dladdr(&kInside, &info) != 0 && info.dli_fname ? info.dli_fname : nullptr;
}

}  // extern "C"
