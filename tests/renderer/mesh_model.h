// What the tests know about a model on their own, without the renderer: its triangles in world
// space as assimp places them (its own pre-transformation of the nodes), a brute-force ray cast
// over them, and the camera the renderer recorded in the image's header.
#pragma once

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/constants.h"
#include "exr_image.h"
#include "scene/affine.h"

// Where Debian's assimp-testmodels puts its models.
inline const std::string kTestModels = "/usr/share/assimp/models";

struct WorldTriangles {
    std::vector<std::array<Vec3, 3>> triangles;

    explicit WorldTriangles(const std::string& path) {
        Assimp::Importer importer;
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                    aiPrimitiveType_POINT | aiPrimitiveType_LINE);
        const aiScene* scene = importer.ReadFile(
            path, aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_PreTransformVertices);
        if (!scene) throw std::runtime_error("assimp cannot read " + path);
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh& mesh = *scene->mMeshes[m];
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                if (face.mNumIndices != 3) continue;
                std::array<Vec3, 3> t;
                for (int k = 0; k < 3; ++k) {
                    const aiVector3D& p = mesh.mVertices[face.mIndices[k]];
                    t[std::size_t(k)] = {p.x, p.y, p.z};
                }
                triangles.push_back(t);
            }
        }
    }

    // The distance to the nearest triangle along the ray beyond `nearest` (Moller-Trumbore in
    // double precision, edges included), or none.
    std::optional<double> firstHit(const Vec3& origin, const Vec3& direction,
                                   double nearest) const {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& t : triangles) {
            const Vec3 e1 = t[1] - t[0], e2 = t[2] - t[0];
            const Vec3 p = cross(direction, e2);
            const double det = dot(e1, p);
            if (det == 0.0) continue;
            const Vec3 s = origin - t[0];
            const double u = dot(s, p) / det;
            if (u < -1e-9 || u > 1.0 + 1e-9) continue;
            const Vec3 q = cross(s, e1);
            const double v = dot(direction, q) / det;
            if (v < -1e-9 || u + v > 1.0 + 1e-9) continue;
            const double distance = dot(e2, q) / det;
            if (distance > nearest && distance < best) best = distance;
        }
        if (!std::isfinite(best)) return std::nullopt;
        return best;
    }

    // Every corner, for framing checks.
    template <class Visit>
    void forEachCorner(Visit visit) const {
        for (const auto& t : triangles) {
            for (const Vec3& p : t) visit(p);
        }
    }
};

// A vector written X,Y,Z, as the header records it.
inline Vec3 parseVec3(const std::string& text) {
    Vec3 v;
    if (std::sscanf(text.c_str(), "%lf,%lf,%lf", &v.x, &v.y, &v.z) != 3) {
        throw std::runtime_error("not a vector: '" + text + "'");
    }
    return v;
}

// The camera recorded in an image's header.
struct RecordedCamera {
    Vec3 position, direction, up;
    double verticalFovDegrees;

    explicit RecordedCamera(const ExrImage& image)
        : position(parseVec3(image.attribute("vantrel/camera/position"))),
          direction(parseVec3(image.attribute("vantrel/camera/direction"))),
          up(parseVec3(image.attribute("vantrel/camera/up"))),
          verticalFovDegrees(std::stod(image.attribute("vantrel/camera/verticalFov"))) {}

    // Film coordinates of a world point, in pixels from the top left corner; none behind the
    // camera.
    std::optional<std::array<double, 2>> project(const Vec3& point, int width, int height) const {
        const Vec3 v = point - position;
        const double depth = dot(v, direction);
        if (!(depth > 0.0)) return std::nullopt;
        const Vec3 right = cross(direction, up);
        const double halfHeight = std::tan(verticalFovDegrees * kPi / 360.0);
        const double halfWidth = halfHeight * width / height;
        const double sx = dot(v, right) / depth / halfWidth, sy = dot(v, up) / depth / halfHeight;
        return std::array<double, 2>{(sx + 1.0) * 0.5 * width, (1.0 - sy) * 0.5 * height};
    }
};
