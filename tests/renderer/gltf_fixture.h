// A small glTF 2 file the tests write themselves, with its buffer embedded, so that what the
// renderer must make of it is known exactly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scene/affine.h"

inline std::string base64(const std::string& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t word = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) word |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) word |= uint32_t(uint8_t(bytes[i + 2]));
        for (int k = 0; k < 4; ++k) {
            out += i * 4 / 3 + std::size_t(k) < (bytes.size() * 4 + 2) / 3
                       ? kDigits[(word >> (18 - 6 * k)) & 63]
                       : '=';
        }
    }
    return out;
}

template <class T>
inline void append(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Two directions across the face of the unit cube whose outward normal is `n` (an axis), such
// that a x b = n.
inline std::array<Vec3, 2> faceDirections(const Vec3& n) {
    const Vec3 a{n.y + n.z != 0 ? 1.0 : 0.0, n.x != 0 ? 1.0 : 0.0, 0.0};
    return {a, cross(n, a)};
}

// A glTF 2 file with its buffer embedded: one cube mesh of edge 1 round its origin, with flat
// faces, texture coordinates whose u runs along each face's second direction (faceDirections) and
// whose v runs along the first, and a material of base colour (0.25, 0.5, 0.75). Two nodes use
// it: the first is a child of a node moved to (5, 1, -2) and is scaled by 2 (or `firstScale`);
// the second is turned a quarter round y and moved to (-3, 0.25, 0).
inline std::string twoPlacedCubes(const std::string& firstScale = "[2, 2, 2]") {
    const Vec3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // counter-clockwise
    std::string positions, normals, indices, uvs;
    for (uint16_t f = 0; f < 6; ++f) {
        const Vec3 n = faces[f];
        const auto [a, b] = faceDirections(n);
        for (const auto& s : corners) {
            const Vec3 p = (n + a * s[0] + b * s[1]) * 0.5;
            for (double c : {p.x, p.y, p.z}) append(positions, float(c));
            for (double c : {n.x, n.y, n.z}) append(normals, float(c));
            append(uvs, float((s[1] + 1) / 2));
            append(uvs, float((s[0] + 1) / 2));
        }
        for (int k : {0, 1, 2, 0, 2, 3}) append(indices, uint16_t(4 * f + k));
    }
    return R"({"asset": {"version": "2.0"}, "scene": 0,
  "scenes": [{"nodes": [0, 2]}],
  "nodes": [{"children": [1], "translation": [5, 1, -2]},
            {"mesh": 0, "scale": )" +
           firstScale + R"(},
            {"mesh": 0, "translation": [-3, 0.25, 0], "rotation": [0, 0.70710678, 0, 0.70710678]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.25, 0.5, 0.75, 1]}}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 3},
                              "indices": 2, "material": 0}]}],
  "buffers": [{"byteLength": 840, "uri": "data:application/octet-stream;base64,)" +
           base64(positions + normals + indices + uvs) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 288},
                  {"buffer": 0, "byteOffset": 288, "byteLength": 288},
                  {"buffer": 0, "byteOffset": 576, "byteLength": 72},
                  {"buffer": 0, "byteOffset": 648, "byteLength": 192}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 24, "type": "VEC3",
                 "min": [-0.5, -0.5, -0.5], "max": [0.5, 0.5, 0.5]},
                {"bufferView": 1, "componentType": 5126, "count": 24, "type": "VEC3"},
                {"bufferView": 2, "componentType": 5123, "count": 36, "type": "SCALAR"},
                {"bufferView": 3, "componentType": 5126, "count": 24, "type": "VEC2"}]})";
}
