/*
 * Reads a probe shader's parameters once from an instance's parameter block, finds where each
 * result lives in the declared result block, and then shades samples by casting the probe's front
 * and back rays straight through the renderer's tracer. For each sample, shade takes the probe
 * point and normal, casts up to two rays, keeps the nearer hit, and shapes its distances by the
 * cutoff, clamp and normalize switches. It then carries the hit geometry into the chosen output
 * space and copies every result into the block at the offsets found at construction. The
 * constructor has to finish first, because shade only reads settings_ and at_, which it never
 * changes.
 */
#include "builtin_probe.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "hosting/parameter_values.h"

namespace {

// The plug-in's vector rules: lengths and dot products in double precision from single-precision
// components, every stored value in single precision.
double lengthOf(const Vector& v) {
    // Each single-precision component is widened before it is squared, so the sum takes no
    // single-precision rounding; a caller that wants a float, such as unit, narrows only the final
    // length.
    return std::sqrt(double(v.x) * double(v.x) + double(v.y) * double(v.y) +
                     double(v.z) * double(v.z));
}
double dotOf(const Vector& a, const Vector& b) {
    return double(a.x) * double(b.x) + double(a.y) * double(b.y) + double(a.z) * double(b.z);
}
// Unit length through the single-precision reciprocal of the single-precision length; a vector
// whose length is zero or not a number stays as it is.
Vector unit(Vector v) {
    const float length = float(lengthOf(v));
    if (!(length > 0.0f)) return v;
    // Multiplying by the float reciprocal, rather than dividing each component by the length,
    // decides the last bit of every component, and the bytes written depend on it.
    const float reciprocal = 1.0f / length;
    return {v.x * reciprocal, v.y * reciprocal, v.z * reciprocal};
}
Vector minus(const Vector& a, const Vector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector plus(const Vector& a, const Vector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vector scaled(const Vector& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vector negated(const Vector& a) {
    return {-a.x, -a.y, -a.z};
}

// A hit as the probe reports it: toHit and distance are measured from the probe point p, not from
// the ray's start, so an offset origin does not change them.
struct ProbeHit {
    Color color;
    Vector position, toHit, normal, derivU, derivV;
    double distance;
};

// T must have the byte size of the field's type: booleans are read as int32_t and compared with
// zero, and vectors are copied whole. The memcpy reads the block at the field's offset without
// assuming its alignment.
template <class T>
T valueOf(const ShaderInstance& instance, const char* name, FieldType type) {
    const DeclaredField& field = instance.require(name, type);
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(instance.parameters()) + field.offset,
                sizeof value);
    return value;
}

// Gives the byte offset of a result field in shade's result block, and throws RequestError naming
// the declaration's path, the type and the name when the field is absent or has another type.
std::size_t resultAt(const Declaration& declaration, const char* name, FieldType type) {
    const DeclaredField* field = declaration.result(name);
    if (field == nullptr || field->type != type) {
        throw RequestError("the declaration '" + declaration.path + "' has no " + nameOf(type) +
                           " result '" + name + "' for the built-in probe to write");
    }
    return field->offset;
}

}  // namespace

BuiltinProbe::BuiltinProbe(const RenderContext& context, const ShaderInstance& instance)
    : context_(context) {
    // Values are copied from the block once, here, so an instance with a nonzero connectionOffset
    // is refused rather than shaded with values a connection would not update.
    if (instance.call()->connectionOffset != 0) {
        throw RequestError("the built-in probe cannot evaluate connected parameters");
    }
    Settings& s = settings_;
    // Booleans are stored as 32-bit integers, and any nonzero value counts as true.
    s.traceFront = valueOf<int32_t>(instance, "traceFront", FieldType::kBoolean) != 0;
    s.traceBack = valueOf<int32_t>(instance, "traceBack", FieldType::kBoolean) != 0;
    s.outputSpace = valueOf<int32_t>(instance, "outputSpace", FieldType::kInteger);
    s.startOffset = valueOf<float>(instance, "startOffset", FieldType::kScalar);
    s.frontRange = valueOf<float>(instance, "frontRange", FieldType::kScalar);
    s.backRange = valueOf<float>(instance, "backRange", FieldType::kScalar);
    s.frontCutoff = valueOf<float>(instance, "frontCutoff", FieldType::kScalar);
    s.backCutoff = valueOf<float>(instance, "backCutoff", FieldType::kScalar);
    s.normalizeDistances =
        valueOf<int32_t>(instance, "normalizeDistances", FieldType::kBoolean) != 0;
    s.clampDistances = valueOf<int32_t>(instance, "clampDistances", FieldType::kBoolean) != 0;
    s.useCutoff = valueOf<int32_t>(instance, "useCutoff", FieldType::kBoolean) != 0;
    s.useInputPoint = valueOf<int32_t>(instance, "useInputPoint", FieldType::kBoolean) != 0;
    s.inputNormal = valueOf<Vector>(instance, "inputNormal", FieldType::kVector);
    s.inputPoint = valueOf<Vector>(instance, "inputPoint", FieldType::kVector);

    const Declaration& d = instance.declaration();
    // The aggregate fills ResultOffsets in member order, so this list must keep the struct's
    // order. Swapping two scalar entries would compile and silently write one distance into the
    // other's field.
    at_ = {resultAt(d, "hitColor", FieldType::kColor),
           resultAt(d, "frontDistance", FieldType::kScalar),
           resultAt(d, "backDistance", FieldType::kScalar),
           resultAt(d, "signedDistance", FieldType::kScalar),
           resultAt(d, "hitPoint", FieldType::kVector),
           resultAt(d, "hitVector", FieldType::kVector),
           resultAt(d, "hitNormal", FieldType::kVector),
           resultAt(d, "hitDerivU", FieldType::kVector),
           resultAt(d, "hitDerivV", FieldType::kVector)};
}

// Writes every result field on each call, even when neither ray hits; only locals change, so
// concurrent samples share nothing mutable.
void BuiltinProbe::shade(void* result, RenderState& state) const {
    const Settings& s = settings_;
    const RenderSpaces& spaces = *context_.spaces;

    // The probe frame, from the state or from the camera-space inputs.
    Vector p = state.point;
    Vector n = state.normal;
    if (s.useInputPoint) {
        // The input point and normal are given in camera space and converted to internal space to
        // replace the state's frame.
        p = toVector(spaces.camera.pointToInternal(toVec3(s.inputPoint)));
        n = toVector(spaces.camera.normalToInternal(toVec3(s.inputNormal)));
    }
    // The normal becomes unit length before it serves as a ray direction or scales the start
    // offset.
    n = unit(n);
    // A NaN offset fails this test, just as zero does, so then no offset is applied and the shaded
    // primitive stays excluded.
    const bool offsetApplied = std::fabs(s.startOffset) > 0.0f;
    // With the offset applied nothing is excluded, so that the rays can hit the probe's own
    // surface.
    const auto* excluded =
        offsetApplied ? nullptr : static_cast<const PrimitiveId*>(state.primitive);

    // A ray as the renderer's trace casts it, measured from the probe point.
    const auto cast = [&](const Vector& origin,
                          const Vector& direction) -> std::optional<ProbeHit> {
        const Vec3 o = toVec3(origin);
        const Vec3 d = toVec3(direction);
        const double len = length(d);
        // A zero, infinite or NaN direction, or a non-finite origin, gives no hit instead of
        // reaching the tracer.
        if (!(len > 0.0) || !isFinite(d) || !isFinite(o)) return std::nullopt;
        // The direction is normalized in double by its double length, which differs from unit's
        // single-precision rule.
        const std::optional<SurfaceHit> hit = context_.tracer->trace(o, d * (1.0 / len), excluded);
        // A hit at zero or negative distance counts as none.
        if (!hit || !(hit->distance > 0.0)) return std::nullopt;
        ProbeHit h;
        // The colour belongs to the scene object that owns the hit primitive.
        h.color = context_.scene->objects[hit->primitive.object].color;
        h.position = toVector(hit->point);
        // With startOffset 0.002, the front ray starts 0.002 behind p; a hit 1.002 along that ray
        // gives toHit of length 1.0.
        h.toHit = minus(h.position, p);
        h.distance = lengthOf(h.toHit);
        h.normal = toVector(hit->normal);
        h.derivU = toVector(hit->dPdu);
        h.derivV = toVector(hit->dPdv);
        return h;
    };
    std::optional<ProbeHit> front, back;
    if (s.traceFront)
        front = cast(offsetApplied ? minus(p, scaled(n, s.startOffset)) : state.point, n);
    if (s.traceBack) {
        // The back ray starts startOffset ahead of p and points against the normal.
        back = cast(offsetApplied ? plus(p, scaled(n, s.startOffset)) : state.point, negated(n));
    }
    // Zero-initialized, so with no hit every distance, vector and colour written below is zero.
    ProbeHit chosen{};
    // The back hit wins when there is no front hit or the front is farther or NaN; a tie, such as
    // 1.0 and 1.0, goes to the front.
    if (back && (!front || !(front->distance <= back->distance))) {
        chosen = *back;
    } else if (front) {
        chosen = *front;
    }

    // Distances, shaped as the switches say.
    const double dist = chosen.distance;
    // The side comes from the direction of toHit against the normal, not from which ray hit; with
    // no hit toHit is zero, so both distances stay zero.
    const bool ahead = dotOf(n, chosen.toHit) > 0.0;
    double frontDistance = ahead ? dist : 0.0;
    double backDistance = ahead ? 0.0 : dist;
    Vector hitVector = chosen.toHit;
    if (s.useCutoff) {
        // With frontCutoff 1.5 and backCutoff 0.5, a back hit at 1.0 has its backDistance zeroed
        // but keeps its hitVector, since 1.0 is within the longer cutoff.
        const float longest = s.backCutoff > s.frontCutoff ? s.backCutoff : s.frontCutoff;
        // The negated tests also zero a NaN distance.
        if (!(frontDistance <= s.frontCutoff)) frontDistance = 0.0;
        if (!(backDistance <= s.backCutoff)) backDistance = 0.0;
        if (dist > longest) hitVector = Vector{0.0f, 0.0f, 0.0f};
    }
    if (s.clampDistances) {
        if (!(frontDistance <= s.frontRange)) frontDistance = s.frontRange;
        if (!(backDistance <= s.backRange)) backDistance = s.backRange;
    }
    // The signed distance is taken after cutoff and clamp, in double.
    double signedDistance = frontDistance - backDistance;
    if (s.normalizeDistances) {
        const double ranges = double(s.frontRange) + double(s.backRange);
        // With frontRange 1 and backRange 2, a front distance of 0.6 gives 0.6 / 3 + 0.5 = 0.7,
        // and a back distance of 1.5 gives 0.0. Ranges that sum to zero or less give 0.
        signedDistance = ranges > 0.0 ? signedDistance / ranges + 0.5 : 0.0;
        frontDistance = s.frontRange > 0.0f ? frontDistance * (1.0 / double(s.frontRange)) : 0.0;
        backDistance = s.backRange > 0.0f ? backDistance * (1.0 / double(s.backRange)) : 0.0;
    }

    // The geometry in the output space, as the renderer's transforms give it.
    Vector point = chosen.position, normal = chosen.normal;
    Vector derivU = chosen.derivU, derivV = chosen.derivV;
    // The output space is looked up by index for the sample's object; a null result leaves the
    // geometry in internal space.
    const SpaceTransform* space = spaces.named(s.outputSpace, stateData(&state)->object);
    if (space != nullptr) {
        point = toVector(space->pointToSpace(toVec3(point)));
        // hitVector and the derivatives move as directions, the point with translation, and the
        // normal by the normal transform.
        hitVector = toVector(space->vectorToSpace(toVec3(hitVector)));
        normal = toVector(space->normalToSpace(toVec3(normal)));
        derivU = toVector(space->vectorToSpace(toVec3(derivU)));
        derivV = toVector(space->vectorToSpace(toVec3(derivV)));
    }
    // The vectors are renormalized after the transform because it can change their lengths; zero
    // vectors stay zero.
    normal = unit(normal);
    derivU = unit(derivU);
    derivV = unit(derivV);

    char* out = static_cast<char*>(result);
    // Distances are narrowed to float only here, so all the shaping above runs in double.
    const float distances[3] = {float(frontDistance), float(backDistance), float(signedDistance)};
    std::memcpy(out + at_.hitColor, &chosen.color, sizeof chosen.color);
    std::memcpy(out + at_.frontDistance, &distances[0], sizeof(float));
    std::memcpy(out + at_.backDistance, &distances[1], sizeof(float));
    std::memcpy(out + at_.signedDistance, &distances[2], sizeof(float));
    std::memcpy(out + at_.hitPoint, &point, sizeof point);
    std::memcpy(out + at_.hitVector, &hitVector, sizeof hitVector);
    std::memcpy(out + at_.hitNormal, &normal, sizeof normal);
    std::memcpy(out + at_.hitDerivU, &derivU, sizeof derivU);
    std::memcpy(out + at_.hitDerivV, &derivV, sizeof derivV);
}
