/* A host written from the published host interface alone, in C, sharing no header with the
 * plug-in: its own records, its own host functions, blocks laid out by byte offset. It loads the
 * plug-in, shades the worked examples of distance shaping, prints each result and fails when one
 * differs from the expected value. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Loading a library and finding a name in it, on the platform's own loader. This program exports
 * its mi_ functions for the plug-in's loader, or its binding layer, to find. */
#if defined(_WIN32)
#include <windows.h>
/* Exported so that a lookup on the program's own module finds the mi_ functions. */
#define HOST_EXPORT __declspec(dllexport)
static void* openLibrary(const char* path) {
    return LoadLibraryA(path);
}
static void* findName(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}
/* The executable's own module, handed to miSetModuleHandle so that the plug-in resolves mi_ names
   here. */
static void* thisProgram(void) {
    return GetModuleHandleA(NULL);
}
/* Windows gives only a code, which is formatted into a static buffer that the next call
   overwrites. */
static const char* loadError(void) {
    static char text[32];
    snprintf(text, sizeof text, "error %lu", (unsigned long)GetLastError());
    return text;
}
#else
#include <dlfcn.h>
#define HOST_EXPORT
static void* openLibrary(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
static void* findName(void* library, const char* name) {
    return dlsym(library, name);
}
static void* thisProgram(void) {
    /* On POSIX, dlopen with a null path gives a handle to the main program. */
    return dlopen(NULL, RTLD_NOW);
}
static const char* loadError(void) {
    return dlerror();
}
#endif

/* These records copy the host interface's layout by hand. Field order and types have to match what
   the plug-in reads, because no header is shared. */
typedef struct {
    float x, y, z;
} Vec3;
typedef struct {
    float r, g, b, a;
} Rgba;
typedef struct {
    int32_t connectionOffset;
} Call;
typedef struct State State;
struct State {
    State* child;
    const Call* shader;
    const void* primitive;
    Vec3 point;
    Vec3 normal;
    uint8_t invertedNormal;
    double rayLength;
    const Vec3* derivatives;
    int32_t derivativeCount;
    void* hostData;
};

/* The scene: one surface ahead of the probe point along +z, at distance `hitDistance`. */
static float hitDistance;
/* One static child record serves every trace. Each trace zeroes it and hangs it on the caller's
   state, even on a miss. */
static State childState;
static const Vec3 derivatives[2] = {{3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};

/* Hands back the parameter's own address, so a read through here gives the block's stored value. */
HOST_EXPORT void* mi_phen_eval(State* state, void* parameter) {
    (void)state;
    return parameter;
}

/* Hits only when the direction has positive z. With the probe at the origin and hitDistance 7, the
   child's point is (0, 0, 7), its normal faces back along -z, and its ray length is 7. */
HOST_EXPORT int32_t mi_trace_reflection(Rgba* result, State* state, const Vec3* direction) {
    memset(&childState, 0, sizeof childState);
    state->child = &childState;
    if (direction->z <= 0.0f) return 0; /* nothing behind */
    result->r = 0.25f;
    result->g = 0.5f;
    result->b = 0.75f;
    result->a = 1.0f;
    childState.point = state->point;
    childState.point.z += hitDistance;
    childState.normal.z = -1.0f;
    childState.rayLength = hitDistance;
    childState.derivatives = derivatives;
    childState.derivativeCount = 2;
    return 1;
}

/* Identity transforms, one per line (the macro takes no semicolon). */
/* clang-format off */
#define IDENTITY(name) \
    HOST_EXPORT int32_t name(State* s, Vec3* out, const Vec3* in) { (void)s; *out = *in; return 1; }
/* Every space is the same here, so the output space cannot change the numbers being checked. */
IDENTITY(mi_point_from_camera)
IDENTITY(mi_normal_from_camera)
IDENTITY(mi_point_to_object)
IDENTITY(mi_point_to_world)
IDENTITY(mi_point_to_camera)
IDENTITY(mi_point_to_light)
IDENTITY(mi_vector_to_object)
IDENTITY(mi_vector_to_world)
IDENTITY(mi_vector_to_camera)
IDENTITY(mi_vector_to_light)
IDENTITY(mi_normal_to_object)
IDENTITY(mi_normal_to_world)
IDENTITY(mi_normal_to_camera)
IDENTITY(mi_normal_to_light)
/* clang-format on */

/* Parameter and result offsets, from the declaration. */
enum {
    /* Byte offsets into the 88-byte blocks. The hit vector's z lies at HIT_VECTOR + 8, its third
       float. */
    TRACE_FRONT = 0,
    FRONT_RANGE = 32,
    BACK_RANGE = 36,
    FRONT_CUTOFF = 40,
    BACK_CUTOFF = 44,
    NORMALIZE = 48,
    CLAMP = 52,
    USE_CUTOFF = 56
};
enum { FRONT_DISTANCE = 16, BACK_DISTANCE = 20, SIGNED_DISTANCE = 24, HIT_VECTOR = 40 };

/* Copying bytes lets a value land at any offset, whatever the block's alignment. */
static void putWord(unsigned char* block, int offset, int32_t v) {
    memcpy(block + offset, &v, 4);
}
static void putScalar(unsigned char* block, int offset, float v) {
    memcpy(block + offset, &v, 4);
}
static float scalarAt(const unsigned char* block, int offset) {
    float v;
    memcpy(&v, block + offset, 4);
    return v;
}

/* An example's scene and parameters, followed by the four values it expects back. */
typedef struct {
    const char* name;
    float distance, frontCutoff, backCutoff, range;
    int cutoff, clamp, normalize;
    float front, back, signedDistance, hitVectorZ;
} Example;

/* Returns 2 when the plug-in cannot be loaded or used, and 1 when any example differs from its
   expected values. */
int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s path/to/vantrel.so\n", argv[0]);
        return 2;
    }
    void* plugin = openLibrary(argv[1]);
    if (!plugin) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], loadError());
        return 2;
    }
    int32_t (*version)(void) = (int32_t(*)(void))findName(plugin, "vantrel_version");
    int32_t (*shade)(void*, State*, void*) =
        (int32_t(*)(void*, State*, void*))findName(plugin, "vantrel");
    int32_t (*setModule)(void*) = (int32_t(*)(void*))findName(plugin, "miSetModuleHandle");
    if (!version || !shade) {
        fprintf(stderr, "%s lacks the shader's entry points\n", argv[1]);
        return 2;
    }
    /* The binding-layer entry is optional. When it is absent, the plug-in's loader has to find the
       exported mi_ functions by itself. */
    if (setModule) setModule(thisProgram()); /* this program exports the mi_ functions */
    printf("vantrel version %d%s\n", version(), setModule ? ", binding layer" : "");

    /* Expected values: with the cutoff on, a hit at 7 with cutoffs 5 and 10 gives front 0 and
       signed 0 but keeps hit vector z at 7, while cutoffs 5 and 6 clear the hit vector too. */
    const Example examples[] = {
        {"hit at 7", 7, 0, 0, 0, 0, 0, 0, 7, 0, 7, 7},
        {"cutoffs 5 and 10", 7, 5, 10, 0, 1, 0, 0, 0, 0, 0, 7},
        {"cutoffs 5 and 6", 7, 5, 6, 0, 1, 0, 0, 0, 0, 0, 0},
        {"cutoff 10, range 5, all on", 7, 10, 10, 5, 1, 1, 1, 1, 0, 1, 7},
        {"normalised, range 4", 2, 0, 0, 4, 0, 0, 1, 0.5f, 0, 0.75f, 2},
    };
    int failures = 0;
    for (size_t i = 0; i < sizeof examples / sizeof examples[0]; ++i) {
        const Example* e = &examples[i];
        /* Parameters left unset stay 0, traceBack among them. The 0xEE fill makes any result field
           the shader fails to write show as wrong. */
        unsigned char parameters[88] = {0}, result[88];
        putWord(parameters, TRACE_FRONT, 1);
        putWord(parameters, USE_CUTOFF, e->cutoff);
        putWord(parameters, CLAMP, e->clamp);
        putWord(parameters, NORMALIZE, e->normalize);
        putScalar(parameters, FRONT_CUTOFF, e->frontCutoff);
        putScalar(parameters, BACK_CUTOFF, e->backCutoff);
        putScalar(parameters, FRONT_RANGE, e->range);
        putScalar(parameters, BACK_RANGE, e->range);

        Call call = {0};
        State state;
        memset(&state, 0, sizeof state);
        state.shader = &call;
        state.normal.z = 1.0f;
        /* The trace reads this global, so it has to be set before each shade. */
        hitDistance = e->distance;
        memset(result, 0xEE, sizeof result);
        const int32_t ok = shade(result, &state, parameters);

        const float got[4] = {scalarAt(result, FRONT_DISTANCE), scalarAt(result, BACK_DISTANCE),
                              scalarAt(result, SIGNED_DISTANCE), scalarAt(result, HIT_VECTOR + 8)};
        const float want[4] = {e->front, e->back, e->signedDistance, e->hitVectorZ};
        int same = ok == 1;
        /* A value counts as the same when within 1e-6 of the expected one, and only when shade
           also returned 1. */
        for (int k = 0; k < 4; ++k) same = same && fabsf(got[k] - want[k]) <= 1e-6f;
        printf("%-28s front %g back %g signed %g hitVector.z %g  %s\n", e->name, got[0], got[1],
               got[2], got[3], same ? "ok" : "WRONG");
        failures += !same;
    }
    printf("%d passed, %d failed\n", (int)(sizeof examples / sizeof examples[0]) - failures,
           failures);
    return failures ? 1 : 0;
}
