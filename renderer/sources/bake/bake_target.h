// What a bake's samples are shaded on, set up from its models: the mesh whose texture space is
// baked (LOW) itself, or another model (HIGH) with LOW's samples projected onto it. LOW is placed
// once, in the internal space the plug-in's rays trace in, and its UV layout is read from there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosting/hosted_scene.h"
#include "hosting/shader_instance.h"
#include "scene/part_names.h"
#include "scene/scene.h"
#include "sources/bake/high_projection.h"
#include "sources/bake/part_matching.h"
#include "sources/bake/uv_layout.h"

// The models of a bake, read: LOW, and HIGH and a cage when asked for, each with the name
// messages give it (its file).
struct BakeModels {
    std::vector<SceneObject> low;
    std::string lowName;
    std::optional<std::vector<SceneObject>> high;
    std::string highName;
    std::optional<std::vector<SceneObject>> cage;
    std::string cageName;
    // How far HIGH is looked for; default: this fraction of the diameter of LOW's bounding sphere.
    std::optional<double> front, rear;
    double defaultFraction = 0.01;
    // Each mesh of LOW projected onto the meshes of HIGH (and through those of the cage) of its
    // base name alone (part_matching.h).
    bool matchNames = false;
    // What the plug-in's rays see of the model they trace (LOW, or HIGH).
    RaysSee raysSee = RaysSee::kAll;
};

// Throws FileError naming LOW when none of its meshes has texture coordinates: checked before
// anything else of a bake is read.
void requireTextureCoordinates(const std::vector<SceneObject>& low, const std::string& name);

class BakeTarget {
   public:
    // Places LOW (and the cage) and reads LOW's texture space; matches the parts by name when
    // asked to, adding a warning to `warnings` for meshes that match none. Throws FileError naming
    // the model that cannot be used: a model that is a point, a transform that flattens it,
    // texture coordinates with no area, a cage that is not LOW pushed outward, a mesh of LOW that
    // matches no mesh of HIGH or the cage.
    BakeTarget(BakeModels models, std::vector<std::string>& warnings);

    // The camera whose space is camera space: the one a camera render of the model shaded (LOW, or
    // HIGH) stands at by default, so that camera-space results of the two agree.
    const Camera& camera() const { return camera_; }
    const UvLayout& layout() const { return *layout_; }
    // Whether LOW's samples are projected onto HIGH, and how far HIGH is looked for.
    bool projects() const { return projects_; }
    const ProjectionDistances& distances() const { return distances_; }

    // Builds the scene the plug-in's rays trace (LOW, or HIGH) with its ray tracer, and with HIGH
    // the projection onto it. Done once; throws FileError naming the model Embree cannot take.
    const HostedScene& host(const ShaderInstance& instance);
    // The scene host() built; null before.
    const HostedScene* hosted() const { return hosted_.get(); }
    // Where LOW's samples land on HIGH; null for a bake of LOW itself.
    const HighProjection* projection() const { return projection_.get(); }

   private:
    std::string lowName_, highName_;
    bool projects_ = false;
    Camera camera_;
    const TriangleSurfaces* low_ = nullptr;  // placed; owned by lowOwned_ or the hosted scene
    std::unique_ptr<const TriangleSurfaces> lowOwned_;
    std::unique_ptr<UvLayout> layout_;
    std::unique_ptr<Cage> cage_;
    ProjectionDistances distances_;
    std::unique_ptr<const MatchedParts> parts_;  // null: not matched by name
    std::vector<uint32_t> sightLabels_;          // what the plug-in's rays see (ray_tracer.h)
    std::optional<Scene> ownScene_, highScene_;  // what the rays trace, until it is hosted
    std::unique_ptr<HostedScene> hosted_;
    std::unique_ptr<HighProjection> projection_;
};
