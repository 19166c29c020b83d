/*
 * Builds each member from those before it: spaces from the moved scene, meshes unless given, the
 * tracer over them, and a context pointing at all of them, with null sight labels when none are
 * given.
 */
#include "hosting/hosted_scene.h"

#include <utility>

HostedScene::HostedScene(Scene scene, const Affine& internalToWorld, const ShaderInstance& instance,
                         std::unique_ptr<const TriangleSurfaces> placed,
                         std::vector<uint32_t> sightLabels)
    : scene_(std::move(scene)),
      spaces_(RenderSpaces::around(scene_, internalToWorld)),
      meshes_(placed ? std::move(placed) : placeMeshes(scene_.objects, spaces_.worldToInternal())),
      tracer_(*meshes_, scene_, spaces_.worldToInternal()),
      sightLabels_(std::move(sightLabels)),
      context_{&scene_, &tracer_, &spaces_, &instance,
               sightLabels_.empty() ? nullptr : &sightLabels_} {}
