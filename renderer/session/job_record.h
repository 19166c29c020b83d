// How an image was made, for the headers of its files: the renderer and its version, the plug-in
// and its version, the scene, the camera, the samples and the cone, every parameter's value or
// connection, and a bake's own settings. String attributes named vantrel/...
#pragma once

#include <string>

#include "hosting/plugin_host.h"
#include "images/exr_output.h"
#include "scene/scene.h"
#include "session/job_request.h"
#include "sources/bake/high_projection.h"

// `scene` is "built-in" or the model's file; a connected parameter's value is "connected to
// SHADER".
ExrAttributes jobAttributes(const PluginHost& host, const JobSettings& job,
                            const std::string& scene, bool ground, const Camera& camera);

// A bake's own: its resolution and padding, the image's UDIM tile (0: none), and with HIGH the
// models and distances of the projection.
void addBakeAttributes(ExrAttributes& attributes, const BakeRequest& bake,
                       const ProjectionDistances& distances, int tile);
