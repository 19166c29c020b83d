// A mesh given as arrays by a program that holds its geometry in memory (the Python module, a DCC
// through it), checked as a mesh file's geometry is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene.h"

struct MeshArrays {
    std::string name;
    const double* positions = nullptr;  // x, y, z per vertex
    std::size_t vertices = 0;
    const int64_t* triangles = nullptr;  // three vertex indices per triangle
    std::size_t triangleCount = 0;
    const double* uvs = nullptr;         // u, v per vertex; null: none
    std::vector<const double*> moreUvs;  // the mesh's further texture-coordinate sets, likewise
    const double* normals = nullptr;     // x, y, z per vertex; null: none (smooth ones are made)
    Affine objectToWorld;                // where the arrays' space stands in the world
};

// The mesh as an object of a scene. Throws RequestError saying what is wrong: no triangles, a
// triangle that refers to a vertex the arrays do not have, a vertex, normal or texture coordinate
// that is not a finite number, a transform that is not finite or flattens the mesh.
SceneObject meshFromArrays(const MeshArrays& arrays);
