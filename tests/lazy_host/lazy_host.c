/* A host that defines only the host functions its one setting needs: the trace and the parameter
 * evaluation, none of the camera conversions or space transforms. The loader-bound plug-in refers
 * to all 16, so a loader that binds every reference at load time must refuse it; bound lazily, as
 * the plug-in asks, it loads, and shading in the renderer's internal space, which calls no
 * transform, gives the expected hit. sqrt comes from this process too. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "vantrel_host.h"

static RenderState childState;

/* One surface at distance 2 along +z from wherever a ray starts, its normal facing the ray. */
void* mi_phen_eval(RenderState* state, void* parameter) {
    (void)state;
    return parameter;
}

int32_t mi_trace_reflection(Color* result, RenderState* state, const Vector* direction) {
    memset(&childState, 0, sizeof childState);
    state->child = &childState;
    if (direction->z <= 0.0f) return 0;
    result->r = 0.25f;
    result->g = 0.5f;
    result->b = 0.75f;
    result->a = 1.0f;
    childState.point = state->point;
    childState.point.z += 2.0f;
    childState.normal.z = -1.0f;
    childState.rayLength = 2.0;
    return 1;
}

/* Offsets from the declaration. */
enum { TRACE_FRONT = 0, OUTPUT_SPACE = 24 };
enum { FRONT_DISTANCE = 16, HIT_POINT = 28, HIT_NORMAL = 52 };

static float scalarAt(const unsigned char* block, int offset) {
    float v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s PLUGIN\n", argv[0]);
        return 2;
    }
    void* eager = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (eager != NULL) {
        fprintf(stderr, "FAIL: bound at load time although this host lacks 14 host functions\n");
        return 1;
    }
    const char* reason = dlerror();
    printf("bound at load time: refused (%s)\n", reason ? reason : "no reason given");

    void* plugin = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    if (plugin == NULL) {
        fprintf(stderr, "FAIL: not loaded with lazy binding: %s\n", dlerror());
        return 1;
    }
    VantrelShaderFn shade;
    void* address = dlsym(plugin, "vantrel");
    memcpy(&shade, &address, sizeof shade);
    if (shade == NULL) {
        fprintf(stderr, "FAIL: no vantrel in %s\n", argv[1]);
        return 1;
    }

    ShaderCall call = {0};
    RenderState state;
    memset(&state, 0, sizeof state);
    state.shader = &call;
    state.point.x = 1.0f;
    state.normal.z = 4.0f; /* not unit: the plug-in's own root makes it so */
    unsigned char parameters[88] = {0};
    const int32_t on = 1;
    memcpy(parameters + TRACE_FRONT, &on, sizeof on);
    const int32_t internalSpace = 0;
    memcpy(parameters + OUTPUT_SPACE, &internalSpace, sizeof internalSpace);
    unsigned char result[88];
    memset(result, 0xff, sizeof result);

    const int32_t status =
        shade((ProbeResult*)(void*)result, &state, (ProbeParameters*)(void*)parameters);
    const float distance = scalarAt(result, FRONT_DISTANCE);
    const float hitX = scalarAt(result, HIT_POINT), hitZ = scalarAt(result, HIT_POINT + 8);
    const float normalZ = scalarAt(result, HIT_NORMAL + 8);
    printf("bound lazily: shaded, returned %d, frontDistance %g, hitPoint x %g z %g, normal z %g\n",
           (int)status, distance, hitX, hitZ, normalZ);
    if (status != 1 || distance != 2.0f || hitX != 1.0f || hitZ != 2.0f || normalZ != -1.0f) {
        fprintf(stderr, "FAIL: expected 1, 2, 1, 2, -1\n");
        return 1;
    }
    dlclose(plugin);
    return 0;
}
