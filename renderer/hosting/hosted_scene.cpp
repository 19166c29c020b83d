#include "hosting/hosted_scene.h"

#include <utility>

HostedScene::HostedScene(Scene scene, const Affine& internalToWorld, const ShaderInstance& instance)
    : scene_(std::move(scene)),
      spaces_(RenderSpaces::around(scene_, internalToWorld)),
      tracer_(scene_, spaces_.worldToInternal()),
      context_{&scene_, &tracer_, &spaces_, &instance} {}
