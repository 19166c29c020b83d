/*
 * Builds a bake's target from its read models. It finds their bounds, picks the camera whose
 * inverse transform is the internal space, places LOW (and the cage) there, and reads LOW's UV
 * layout. With HIGH it also matches parts by name and sets the projection distances; without HIGH
 * it keeps LOW's scene itself. The scenes wait until host(), which moves them into a HostedScene
 * on the first call and returns that same scene afterwards. Geometry errors from the layers below
 * are rethrown as FileError naming the model at fault.
 */
#include "sources/bake/bake_target.h"

#include <stdexcept>
#include <utility>

#include "base/file_error.h"
#include "scene/mesh_scene.h"

namespace {

// What a model's geometry is against: its bounds, or a FileError naming it.
BoundingSphere boundsOf(const std::vector<SceneObject>& objects, const std::string& name) {
    // Rewraps a runtime_error as a FileError, so the message says which model's bounds failed.
    try {
        return boundingSphere(objects);
    } catch (const std::runtime_error& e) {
        throw FileError(FileError::File::kMesh, name, e.what());
    }
}

// The camera a default camera render of a model of these bounds stands at.
Camera framingCamera(const BoundingSphere& bounds) {
    return placeCamera(framingView(bounds, bounds.centre, kModelFovDegrees, 1.0), CameraRequest{});
}

std::unique_ptr<const TriangleSurfaces> placed(std::vector<SceneObject>& objects,
                                               const Affine& worldToInternal,
                                               const std::string& name) {
    try {
        return placeMeshes(objects, worldToInternal);
    } catch (const std::runtime_error& e) {
        throw FileError(FileError::File::kMesh, name, e.what());
    }
}

}  // namespace

// Returns at the first mesh with texture coordinates; objects that are not meshes are skipped, so
// an empty `low` throws.
void requireTextureCoordinates(const std::vector<SceneObject>& low, const std::string& name) {
    for (const SceneObject& object : low) {
        const auto* mesh = std::get_if<TriangleMesh>(&object.shape);
        if (mesh != nullptr && !mesh->uvs.empty()) return;
    }
    throw FileError(FileError::File::kMesh, name,
                    "it has no texture coordinates: a bake fills its texture space");
}

BakeTarget::BakeTarget(BakeModels models, std::vector<std::string>& warnings)
    : lowName_(std::move(models.lowName)),
      highName_(std::move(models.highName)),
      projects_(models.high.has_value()) {
    // LOW's bounds are needed in both branches: for the camera without HIGH, and for the default
    // projection distances with it.
    const BoundingSphere lowBounds = boundsOf(models.low, lowName_);
    if (!projects_) {
        sightLabels_ = sightLabels(models.low, models.raysSee);
        camera_ = framingCamera(lowBounds);
        // Placing must come before the move on the next line, which leaves models.low unusable.
        lowOwned_ = placed(models.low, camera_.cameraToWorld.inverse(), lowName_);
        ownScene_ = meshScene(std::move(models.low), lowBounds, false);
    } else {
        if (models.matchNames) {
            parts_ = std::make_unique<const MatchedParts>(
                matchParts({&models.low, &lowName_}, {&*models.high, &highName_},
                           {models.cage ? &*models.cage : nullptr, &models.cageName}, warnings));
        }
        // Matched by name, rays from a part of HIGH see that part alone, or the mesh they leave.
        sightLabels_ = parts_ && models.raysSee != RaysSee::kMesh
                           ? parts_->highGroup
                           : sightLabels(*models.high, models.raysSee);
        // Example: defaultFraction 0.01 and a LOW radius of 5 give 0.01 × 10 = 0.1 for each of
        // front and rear not given.
        const double fraction = models.defaultFraction * 2.0 * lowBounds.radius;
        distances_ = {models.front.value_or(fraction), models.rear.value_or(fraction)};
        const BoundingSphere highBounds = boundsOf(*models.high, highName_);
        // With HIGH the camera frames HIGH, not LOW, so LOW and the cage are placed in the space
        // HIGH's rays trace in.
        camera_ = framingCamera(highBounds);
        const Affine worldToInternal = camera_.cameraToWorld.inverse();
        lowOwned_ = placed(models.low, worldToInternal, lowName_);
        if (models.cage) {
            try {
                // makeCage reports a mismatch as std::invalid_argument; any exception here becomes
                // a FileError naming the cage.
                cage_ = std::make_unique<Cage>(makeCage(*lowOwned_, models.low.size(), *models.cage,
                                                        worldToInternal, parts_.get()));
            } catch (const std::exception& e) {
                throw FileError(FileError::File::kMesh, models.cageName, e.what());
            }
        }
        // HIGH is moved only after matchParts, sightLabels and makeCage have read it.
        highScene_ = meshScene(std::move(*models.high), highBounds, false);
    }
    // low_ stays valid after host() moves lowOwned_ into the hosted scene, because moving a
    // unique_ptr keeps its pointee.
    low_ = lowOwned_.get();
    layout_ = std::make_unique<UvLayout>(*low_);
    if (layout_->triangles.empty()) {
        throw FileError(FileError::File::kMesh, lowName_,
                        "its texture coordinates have no area: every triangle's image in texture "
                        "space is a line or a point");
    }
}

const HostedScene& BakeTarget::host(const ShaderInstance& instance) {
    // Later calls ignore `instance` and return the first scene, because the scenes and sight
    // labels were moved out on the first call.
    if (hosted_) return *hosted_;
    const std::string& traced = projects_ ? highName_ : lowName_;
    try {
        if (projects_) {
            hosted_ = std::make_unique<HostedScene>(std::move(*highScene_), camera_.cameraToWorld,
                                                    instance, nullptr, std::move(sightLabels_));
            // Built after hosted_ exists, since the projection keeps a reference to hosted_'s
            // tracer.
            projection_ = std::make_unique<HighProjection>(*low_, cage_.get(), hosted_->tracer(),
                                                           distances_, parts_.get());
        } else {
            // The rays trace LOW where it was placed; the hosted scene keeps it from here on.
            hosted_ = std::make_unique<HostedScene>(std::move(*ownScene_), camera_.cameraToWorld,
                                                    instance, std::move(lowOwned_),
                                                    std::move(sightLabels_));
        }
    } catch (const FileError&) {
        // A FileError already names its model and passes through unchanged; only other runtime
        // errors get the traced model's name.
        throw;
    } catch (const std::runtime_error& e) {
        throw FileError(FileError::File::kMesh, traced, e.what());
    }
    return *hosted_;
}
