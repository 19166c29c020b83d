#include "scene/ray_tracer.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/constants.h"

namespace {

struct SphereData {
    Vec3 centre;  // internal space
    double radius;
    SpaceTransform objectSpace;  // object space against internal space
};

// The context Embree hands back to the filters: it knows which primitive the ray may not hit and
// which meshes it sees.
struct TraceContext {
    RTCIntersectContext embree;  // first, so that Embree's pointer converts back
    const PrimitiveId* excluded;
    RaySight sight;
};

const TraceContext& traceContext(const RTCIntersectContext* context) {
    return *reinterpret_cast<const TraceContext*>(context);
}

bool isExcluded(const RTCIntersectContext* context, unsigned geomID, unsigned primID) {
    const PrimitiveId* excluded = traceContext(context).excluded;
    return excluded != nullptr && excluded->object == geomID && excluded->primitive == primID;
}

bool isUnseen(const RTCIntersectContext* context, unsigned geomID) {
    const RaySight& sight = traceContext(context).sight;
    return sight.labels != nullptr && (*sight.labels)[geomID] != sight.label;
}

// Runs for every triangle hit Embree finds; rejecting one lets the ray go on past it.
void excludeCurrentPrimitive(const RTCFilterFunctionNArguments* args) {
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] == 0) continue;
        const unsigned geomID = RTCHitN_geomID(args->hit, args->N, i);
        const unsigned primID = RTCHitN_primID(args->hit, args->N, i);
        if (isExcluded(args->context, geomID, primID)) args->valid[i] = 0;
    }
}

// The same for a ray that sees only some meshes: a filter of its own, so that a ray that sees
// every mesh pays nothing for the test.
void excludeUnseenAndCurrent(const RTCFilterFunctionNArguments* args) {
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] == 0) continue;
        const unsigned geomID = RTCHitN_geomID(args->hit, args->N, i);
        const unsigned primID = RTCHitN_primID(args->hit, args->N, i);
        if (isUnseen(args->context, geomID) || isExcluded(args->context, geomID, primID))
            args->valid[i] = 0;
    }
}

void sphereBounds(const RTCBoundsFunctionArguments* args) {
    const auto* s = static_cast<const SphereData*>(args->geometryUserPtr);
    args->bounds_o->lower_x = float(s->centre.x - s->radius);
    args->bounds_o->lower_y = float(s->centre.y - s->radius);
    args->bounds_o->lower_z = float(s->centre.z - s->radius);
    args->bounds_o->upper_x = float(s->centre.x + s->radius);
    args->bounds_o->upper_y = float(s->centre.y + s->radius);
    args->bounds_o->upper_z = float(s->centre.z + s->radius);
}

// The analytic sphere: the nearer root in the ray's range, else the farther one (a ray from
// inside). A sphere is a single primitive, so excluding it lets the ray pass through it.
void sphereIntersect(const RTCIntersectFunctionNArguments* args) {
    if (args->N != 1 || args->valid[0] == 0) return;
    if (isExcluded(args->context, args->geomID, 0) || isUnseen(args->context, args->geomID)) return;
    const auto* s = static_cast<const SphereData*>(args->geometryUserPtr);
    auto* rayhit = reinterpret_cast<RTCRayHit*>(args->rayhit);
    RTCRay& ray = rayhit->ray;
    const Vec3 d{ray.dir_x, ray.dir_y, ray.dir_z};
    const Vec3 oc = Vec3{ray.org_x, ray.org_y, ray.org_z} - s->centre;
    const double a = dot(d, d);
    const double b = dot(oc, d);
    const double c = dot(oc, oc) - s->radius * s->radius;
    const double discriminant = b * b - a * c;
    if (!(discriminant >= 0.0) || !(a > 0.0)) return;
    const double root = std::sqrt(discriminant);
    double t = (-b - root) / a;
    if (!(t > ray.tnear)) t = (-b + root) / a;
    if (!(t > ray.tnear) || !(t < ray.tfar)) return;

    ray.tfar = float(t);
    const Vec3 n = oc + d * t;
    rayhit->hit.Ng_x = float(n.x);
    rayhit->hit.Ng_y = float(n.y);
    rayhit->hit.Ng_z = float(n.z);
    rayhit->hit.u = 0.0f;
    rayhit->hit.v = 0.0f;
    rayhit->hit.primID = 0;
    rayhit->hit.geomID = args->geomID;
    rayhit->hit.instID[0] = args->context->instID[0];
}

// One Embree device for the process, made by the first scene: its settings and its thread pool
// are set up once, however many scenes follow (a turntable builds one a frame, a Python session
// one a call). Embree's devices may be shared by threads; it is never released.
RTCDevice processDevice() {
    static const RTCDevice device = rtcNewDevice(nullptr);
    return device;
}

}  // namespace

struct RayTracer::Impl {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    const TriangleSurfaces& meshes;                    // by object; empty for spheres
    std::vector<std::unique_ptr<SphereData>> spheres;  // by object; null for meshes

    explicit Impl(const TriangleSurfaces& m) : meshes(m) {}

    ~Impl() {
        if (scene) rtcReleaseScene(scene);
        if (device) rtcReleaseDevice(device);
    }

    void addMesh(uint32_t object) {
        const InternalMesh& data = meshes.mesh(object);

        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                    3 * sizeof(float), data.positions.size()));
        for (std::size_t i = 0; i < data.positions.size(); ++i) {
            vertices[3 * i] = float(data.positions[i].x);
            vertices[3 * i + 1] = float(data.positions[i].y);
            vertices[3 * i + 2] = float(data.positions[i].z);
        }
        // Embree reads the triangles where shading does (its vertices are single precision, so
        // they are its own).
        static_assert(sizeof(data.triangles[0]) == 3 * sizeof(uint32_t));
        rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                   data.triangles.data(), 0, 3 * sizeof(uint32_t),
                                   data.triangles.size());
        attach(geometry, object);
    }

    void addSphere(uint32_t object, const std::string& name, const Affine& objectToInternal) {
        // Round only if the linear part is a rotation times a uniform scale.
        const Vec3 ex = objectToInternal.vector({1, 0, 0});
        const Vec3 ey = objectToInternal.vector({0, 1, 0});
        const Vec3 ez = objectToInternal.vector({0, 0, 1});
        const double radius = length(ex);
        const double tolerance = 1e-9 * radius;
        if (!(radius > 0.0) || std::abs(length(ey) - radius) > tolerance ||
            std::abs(length(ez) - radius) > tolerance ||
            std::abs(dot(ex, ey)) > tolerance * radius ||
            std::abs(dot(ex, ez)) > tolerance * radius ||
            std::abs(dot(ey, ez)) > tolerance * radius) {
            throw std::runtime_error("object '" + name +
                                     "': a sphere's transform must keep it round");
        }
        spheres[object] = std::make_unique<SphereData>(SphereData{
            objectToInternal.t, radius, SpaceTransform::fromSpaceToInternal(objectToInternal)});

        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
        rtcSetGeometryUserPrimitiveCount(geometry, 1);
        rtcSetGeometryUserData(geometry, spheres[object].get());
        rtcSetGeometryBoundsFunction(geometry, sphereBounds, nullptr);
        rtcSetGeometryIntersectFunction(geometry, sphereIntersect);
        attach(geometry, object);
    }

    void attach(RTCGeometry geometry, uint32_t object) {
        rtcCommitGeometry(geometry);
        rtcAttachGeometryByID(scene, geometry, object);
        rtcReleaseGeometry(geometry);
    }

    SurfaceHit sphereHit(const RTCRayHit& rayhit, const Vec3& origin, const Vec3& direction) const {
        const SphereData& s = *spheres[rayhit.hit.geomID];
        const Vec3 onRay = origin + direction * double(rayhit.ray.tfar);
        SurfaceHit hit{};
        hit.normal = normalized(onRay - s.centre);
        hit.geometricNormal = hit.normal;
        hit.point = s.centre + hit.normal * s.radius;  // exactly on the sphere
        // The unit sphere in object space: q = (sin v' cos u', cos v', sin v' sin u') with
        // u' = 2 pi u and v' = pi v.
        const Vec3 q = normalized(s.objectSpace.pointToSpace(hit.point));
        const double theta = std::acos(std::clamp(q.y, -1.0, 1.0));
        const double phi = std::atan2(q.z, q.x);
        const Vec3 dqdu =
            Vec3{-std::sin(theta) * std::sin(phi), 0.0, std::sin(theta) * std::cos(phi)} *
            (2.0 * kPi);
        const Vec3 dqdv = Vec3{std::cos(theta) * std::cos(phi), -std::sin(theta),
                               std::cos(theta) * std::sin(phi)} *
                          kPi;
        hit.dPdu = s.objectSpace.toInternal.vector(dqdu);
        hit.dPdv = s.objectSpace.toInternal.vector(dqdv);
        hit.distance = length(hit.point - origin);
        return hit;
    }
};

RayTracer::RayTracer(const TriangleSurfaces& meshes, const Scene& scene,
                     const Affine& worldToInternal)
    : impl_(std::make_unique<Impl>(meshes)) {
    Impl& m = *impl_;
    m.device = processDevice();
    if (!m.device) throw std::runtime_error("Embree could not start a device");
    rtcRetainDevice(m.device);
    rtcGetDeviceError(m.device);  // reading clears what an earlier scene left on this thread
    m.scene = rtcNewScene(m.device);
    // Not Embree's robust mode: it lets fewer rays that meet a mesh exactly on an edge or corner
    // of its triangles slip through, but costs a third of the rays per second; such rays are rare
    // in renders and bakes (one projected sample in 6.5 million of a sculpt's bake).
    rtcSetSceneFlags(m.scene, RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
    // Embree's default build: on a sculpt of four million triangles a high-quality build took
    // twice as long (a camera run's whole set-up 5.0 s against 2.4 s) for no measurable gain in
    // rays per second, along the normal or over the hemisphere (bench/README.md).
    rtcSetSceneBuildQuality(m.scene, RTC_BUILD_QUALITY_MEDIUM);
    m.spheres.resize(scene.objects.size());
    for (uint32_t i = 0; i < uint32_t(scene.objects.size()); ++i) {
        const SceneObject& object = scene.objects[i];
        if (std::holds_alternative<TriangleMesh>(object.shape)) {
            m.addMesh(i);
        } else {
            m.addSphere(i, object.name, objectToInternal(object, worldToInternal));
        }
    }
    rtcCommitScene(m.scene);
    if (rtcGetDeviceError(m.device) != RTC_ERROR_NONE) {
        throw std::runtime_error("Embree could not build the scene");
    }
}

RayTracer::~RayTracer() = default;

const TriangleSurfaces& RayTracer::meshes() const {
    return impl_->meshes;
}

namespace {

// Embree's nearest hit of the ray within (0 or more, `tfar`); geomID is invalid when there is none.
RTCRayHit intersect(RTCScene scene, const Vec3& origin, const Vec3& unitDirection, float tfar,
                    const PrimitiveId* excluded, RaySight sight) {
    TraceContext context;
    rtcInitIntersectContext(&context.embree);
    // Called for every candidate hit, so only when there is a primitive to exclude or a mesh not
    // to see: a probe that starts off its surface (the renderer's startOffset clears the current
    // primitive) and sees every mesh needs none.
    context.embree.filter = sight.labels != nullptr ? excludeUnseenAndCurrent
                            : excluded != nullptr   ? excludeCurrentPrimitive
                                                    : nullptr;
    context.excluded = excluded;
    context.sight = sight;

    RTCRayHit rayhit{};
    rayhit.ray.org_x = float(origin.x);
    rayhit.ray.org_y = float(origin.y);
    rayhit.ray.org_z = float(origin.z);
    rayhit.ray.dir_x = float(unitDirection.x);
    rayhit.ray.dir_y = float(unitDirection.y);
    rayhit.ray.dir_z = float(unitDirection.z);
    rayhit.ray.tnear = 0.0f;
    rayhit.ray.tfar = tfar;
    rayhit.ray.mask = 0xFFFFFFFFu;
    rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rayhit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context.embree, &rayhit);
    return rayhit;
}

}  // namespace

std::optional<SurfaceHit> RayTracer::trace(const Vec3& origin, const Vec3& unitDirection,
                                           const PrimitiveId* excluded, RaySight sight) const {
    const RTCRayHit rayhit = intersect(impl_->scene, origin, unitDirection,
                                       std::numeric_limits<float>::infinity(), excluded, sight);
    if (rayhit.hit.geomID == RTC_INVALID_GEOMETRY_ID) return std::nullopt;

    // Embree saw the ray with single-precision origin and direction; measure from those too.
    const Vec3 rayOrigin{rayhit.ray.org_x, rayhit.ray.org_y, rayhit.ray.org_z};
    const Vec3 rayDirection{rayhit.ray.dir_x, rayhit.ray.dir_y, rayhit.ray.dir_z};
    SurfaceHit hit = impl_->spheres[rayhit.hit.geomID]
                         ? impl_->sphereHit(rayhit, rayOrigin, rayDirection)
                         : impl_->meshes.hitAt(rayhit.hit.geomID, rayhit.hit.primID, rayhit.hit.u,
                                               rayhit.hit.v, rayOrigin);
    hit.primitive = {rayhit.hit.geomID, rayhit.hit.primID};
    if (!(hit.distance > 0.0)) return std::nullopt;
    return hit;
}

SurfaceHit RayTracer::surfacePoint(uint32_t object, uint32_t triangle, double b1, double b2) const {
    return impl_->meshes.pointAt(object, triangle, b1, b2);
}

std::optional<RayTracer::TriangleSpot> RayTracer::firstTriangle(const Vec3& origin,
                                                                const Vec3& unitDirection,
                                                                double maxDistance,
                                                                RaySight sight) const {
    const RTCRayHit rayhit =
        intersect(impl_->scene, origin, unitDirection, float(maxDistance), nullptr, sight);
    if (rayhit.hit.geomID == RTC_INVALID_GEOMETRY_ID || impl_->spheres[rayhit.hit.geomID])
        return std::nullopt;
    return TriangleSpot{rayhit.hit.geomID, rayhit.hit.primID, rayhit.hit.u, rayhit.hit.v,
                        double(rayhit.ray.tfar)};
}
