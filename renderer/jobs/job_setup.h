// What both jobs (a camera render, a bake) set up the same way from their requests: the plug-in
// hosted with its settings, the channels of the images, and the record of how they were made.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "frames/frame_channels.h"
#include "frames/output_channels.h"
#include "hosting/plugin_host.h"
#include "jobs/job_requests.h"
#include "maps/map_output.h"
#include "session/job_record.h"

// The plug-in the request names, hosted, with the renderer's defaults (vantrel_shader.h) and then
// the request's --set and --connect applied in order.
std::unique_ptr<PluginHost> hostPlugin(const ShaderRequest& request);

// The channels a job fills and writes, and the result field its picture shows; throws
// ParameterError naming an unknown field or channel.
struct ImageChannels {
    std::vector<FrameChannel> all;         // what every pixel or texel holds
    std::vector<OutputChannel> written;    // what goes into the EXR image
    const DeclaredField* shown;            // in the PNG picture
    std::vector<MapPlan> maps;             // --map, in order
    std::unique_ptr<MapWriter> mapWriter;  // loaded for maps only
};
ImageChannels imageChannels(const Declaration& declaration, const ImageRequest& request);

// How the images were made, for their EXR headers: the plug-in and its settings, the scene, the
// samples and the camera whose space is camera space.
RenderRecord renderRecord(const PluginHost& host, const JobRequest& request,
                          const std::string& sceneSource, bool ground, const Camera& camera);

// ", spread 90 degrees uniform" for the summaries; empty without a spread.
std::string spreadText(const ProbeSpread& spread);

double secondsSince(std::chrono::steady_clock::time_point start);
