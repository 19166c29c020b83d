// How an image was made, for its EXR header: the renderer and its version, the plug-in and its
// version, the scene, the camera, the samples, and every parameter's value or connection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hosting/shader_instance.h"
#include "images/exr_output.h"
#include "scene/scene.h"

struct RenderRecord {
    std::string pluginPath;
    int32_t pluginVersion;
    std::string declarationPath;
    std::string sceneSource;  // "built-in" or the mesh file's path
    bool ground;
    int samples;
    double spreadDegrees;      // the cone of probe directions; 0: along the normal
    const char* distribution;  // of the directions in the cone
    Camera camera;
    const ShaderInstance* instance;
    std::vector<std::pair<std::string, std::string>> connections;  // NAME, built-in shader
};

// String attributes named vantrel/...; a connected parameter's value is "connected to SHADER".
ExrAttributes exrAttributes(const RenderRecord& record);
