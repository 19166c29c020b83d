// Models from mesh files, read through assimp: OBJ (with its materials), PLY, STL, OFF, glTF 2,
// FBX, Collada and every other format assimp reads.
#pragma once

#include <string>
#include <vector>

#include "base/file_error.h"
#include "scene/scene.h"

// Every mesh the file's nodes place, each as an object of its own, in world space exactly as the
// file places it: the object's transform is its node's transform composed with all its parents',
// and its triangles stay in the mesh's own coordinates. A mesh that several nodes use becomes one
// object per node. Normals are the file's, or smooth ones generated where it has none; the first
// set of texture coordinates is the one in use, the others are kept beside it; each object's part
// name is its node's (its name the mesh's, where the mesh has one); the colour is the material's
// diffuse colour (light grey without one). Throws FileError naming the file and what is wrong when
// it cannot be read, holds no triangles, refers to vertices or buffers it does not have, or has
// coordinates that are not finite numbers.
std::vector<SceneObject> loadMeshFile(const std::string& path);
