#include "write_probe_result.h"

#include "eval_parameter.h"
#include "host_function_lookup.h"
#include "vector_math.h"

namespace {

// What the switches of this stage say, read in their fixed order before any of it is used. The
// cutoffs are read, and used, only under useCutoff, the ranges only under normalisation or
// clamping.
struct Shaping {
    Shaping(RenderState* state, const ProbeParameters* parameters) {
        cutoff = readBoolean(state, parameters->useCutoff);
        if (cutoff) {
            frontCutoff = readParameter(state, parameters->frontCutoff);
            backCutoff = readParameter(state, parameters->backCutoff);
        }
        normalize = readBoolean(state, parameters->normalizeDistances);
        clamp = readBoolean(state, parameters->clampDistances);
        if (normalize || clamp) {
            frontRange = readParameter(state, parameters->frontRange);
            backRange = readParameter(state, parameters->backRange);
        }
        outputSpace = readParameter(state, parameters->outputSpace);
    }
    Shaping(const Shaping&) = delete;
    Shaping& operator=(const Shaping&) = delete;

    bool cutoff;
    float frontCutoff, backCutoff;
    bool normalize, clamp;
    float frontRange, backRange;
    int32_t outputSpace;
};

constexpr Vector kZeroVector{0.0f, 0.0f, 0.0f};

struct Distances {
    float front, back, signedDistance;
};

// Called after the host's last call: the whole block is written in one step.
inline void writeResult(ProbeResult* result, const Color& color, const Distances& distances,
                        const Vector& point, const Vector& vector, const Vector& normal,
                        const Vector& derivU, const Vector& derivV) {
    result->hitColor = color;
    result->frontDistance = distances.front;
    result->backDistance = distances.back;
    result->signedDistance = distances.signedDistance;
    result->hitPoint = point;
    result->hitVector = vector;
    result->hitNormal = unit(normal);
    result->hitDerivU = unit(derivU);
    result->hitDerivV = unit(derivV);
}

// The five geometric outputs in one of the output spaces, in the order the host sees their
// transforms. The host functions are template arguments, so they are called directly, never
// through an address held in data: a loader that binds the plug-in's references lazily then binds
// each one on its first call, and a host may leave out the transforms of a space nobody asks for.
template <auto toPoint, auto toVector, auto toNormal>
inline void writeTransformed(ProbeResult* result, RenderState* state, const ProbeHit& hit,
                             const Vector& hitVector, const Distances& distances) {
    // Zero: what a transform that writes nothing leaves. One vector at a time: a clear of all five
    // at once is a call to memset on some targets, and the plug-in bound by the loader links no
    // C library to provide one.
    Vector point = kZeroVector;
    Vector vector = kZeroVector;
    Vector normal = kZeroVector;
    Vector derivU = kZeroVector;
    Vector derivV = kZeroVector;
    toPoint(state, &point, &hit.position);
    toVector(state, &vector, &hitVector);
    toNormal(state, &normal, &hit.surfaceNormal);
    toVector(state, &derivU, &hit.derivU);
    toVector(state, &derivV, &hit.derivV);
    writeResult(result, hit.rayColor, distances, point, vector, normal, derivU, derivV);
}

}  // namespace

void writeProbeResult(ProbeResult* result, RenderState* state, const ProbeParameters* parameters,
                      const ProbeFrame& frame, const ProbeHit& hit) {
    const Shaping s(state, parameters);

    const double dist = hit.distance;
    // A hit in the plane across the normal, or with a dot product that is not a number, is behind.
    const bool ahead = dotOf(frame.probeNormal, hit.toHit) > 0.0;
    double front = ahead ? dist : 0.0;
    double back = ahead ? 0.0 : dist;

    bool vectorCut = false;  // the hit vector is cleared, not the rest of the hit
    if (s.cutoff) {
        const float longest = s.backCutoff > s.frontCutoff ? s.backCutoff : s.frontCutoff;
        // Written as "unless within" so that a cutoff that is not a number drops its distance.
        if (!(front <= s.frontCutoff)) front = 0.0;
        if (!(back <= s.backCutoff)) back = 0.0;
        vectorCut = dist > longest;
    }
    if (s.clamp) {
        if (!(front <= s.frontRange)) front = s.frontRange;
        if (!(back <= s.backRange)) back = s.backRange;
    }
    double signedDistance = front - back;
    if (s.normalize) {
        const double ranges = double(s.frontRange) + double(s.backRange);
        signedDistance = ranges > 0.0 ? signedDistance / ranges + 0.5 : 0.0;
        front = s.frontRange > 0.0f ? front * (1.0 / double(s.frontRange)) : 0.0;
        back = s.backRange > 0.0f ? back * (1.0 / double(s.backRange)) : 0.0;
    }
    const Distances distances{float(front), float(back), float(signedDistance)};
    const Vector& d = vectorCut ? kZeroVector : hit.toHit;

    // The spaces of the host function list; every other value of outputSpace is the internal
    // space: no transforms.
    switch (s.outputSpace) {
#define VANTREL_SPACE_CASE(space, value)                                                   \
    case outputSpace##space:                                                               \
        writeTransformed<transformsInto(outputSpace##space).point,                         \
                         transformsInto(outputSpace##space).vector,                        \
                         transformsInto(outputSpace##space).normal>(result, state, hit, d, \
                                                                    distances);            \
        break;
        VANTREL_OUTPUT_SPACES(VANTREL_SPACE_CASE)
#undef VANTREL_SPACE_CASE
        default:
            writeResult(result, hit.rayColor, distances, hit.position, d, hit.surfaceNormal,
                        hit.derivU, hit.derivV);
    }
    if (frame.offsetApplied) state->primitive = frame.savedPrimitive;
}
