// What the renderer draws: objects with their own transforms and a light, all placed in world
// space. Where the renderer's internal space lies is set apart from the scene (render_spaces.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "scene/affine.h"
#include "scene/texture_coordinates.h"
#include "vantrel_host.h"

// Triangles in object space. Vertex normals and texture coordinates are optional: without normals
// the geometric normal shades, without texture coordinates the derivatives follow the triangle's
// edges.
struct TriangleMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // empty, or one per position
    // Empty, or one per position: the set in use (the first, unless a bake chose another), which
    // derivatives follow and a bake fills.
    TextureCoordinates uvs;
    // The mesh's further sets, in the file's order after the first, until a bake chooses one of
    // them (uv_sets.h).
    std::vector<TextureCoordinates> moreUvs;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// The sphere of radius 1 around the object-space origin; its object transform must keep it a
// sphere (rotation, uniform scale, translation). u runs around the object's y axis, v from +y to
// -y.
struct UnitSphere {};

// What a trace that hits a mesh without a material of its own reports: light grey.
inline constexpr Color kDefaultMeshColor{0.8f, 0.8f, 0.8f, 1.0f};

struct SceneObject {
    std::string name;  // what messages call it: a file's mesh, or its node where the mesh has none
    Affine objectToWorld;
    Color color;  // what a trace that hits the object reports
    std::variant<UnitSphere, TriangleMesh> shape;
    // The name an artist gave the part, which parts are matched by (part_names.h), where it is not
    // `name`: a file's node (the object of a DCC), whose mesh may be named otherwise.
    std::string part = {};

    const std::string& partName() const { return part.empty() ? name : part; }
};

struct Camera {
    Affine cameraToWorld;  // the camera looks down its -z axis with +y up
    double verticalFovDegrees = 40.0;
};

struct Scene {
    std::vector<SceneObject> objects;
    Affine lightToWorld;  // the key light's frame: the space that light-space output refers to
};
