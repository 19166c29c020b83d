// Parts of a model matched by name, as artists name them: "Bolt_low", "Bolt_high", "Bolt_cage" and
// a DCC's duplicates "Bolt_high.001" are one part, "Bolt". Groups by name say which meshes a bake
// projects onto and which meshes the plug-in's rays can hit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.h"

// The name a part is matched by: `name` without a trailing ".NNN" (a number a DCC appends to a
// duplicate's name) and then without a trailing "_low", "_high" or "_cage", in any case.
std::string baseName(std::string_view name);

// The objects' groups by the base names of their parts: objects of one base name share a number,
// numbered from 0 in the order their names first come.
std::vector<uint32_t> nameGroups(const std::vector<SceneObject>& objects);

// What the plug-in's rays can hit, seen from the point being shaded: every mesh of the model, only
// the mesh the point lies on, or only the meshes of its name group.
enum class RaysSee { kAll, kMesh, kGroup };

// "all", "mesh" or "group", as the command line says it.
const char* raysSeeName(RaysSee sees);

// The labels by object that rays from an object see alike (ray_tracer.h): empty for every mesh, the
// object's own index for its mesh, its name group for its group.
std::vector<uint32_t> sightLabels(const std::vector<SceneObject>& objects, RaysSee sees);
