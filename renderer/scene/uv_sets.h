// The texture-coordinate set a bake fills, chosen among those a mesh keeps (scene.h).
#pragma once

#include <string>
#include <vector>

#include "scene/scene.h"

// The sets a mesh may have: as many as a mesh file can hold.
inline constexpr int kMostUvSets = 8;

// Makes set `set` (0: the first) the one in use of every mesh among `objects`, and lets the others
// go. A mesh without texture coordinates stays without, as with the first set. Throws FileError
// naming `model` and the mesh when a mesh has texture coordinates but not that set (saying how
// many sets it has) or a coordinate of that set is not a finite number.
void chooseUvSet(std::vector<SceneObject>& objects, int set, const std::string& model);
