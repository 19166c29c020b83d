// The plug-in the renderer's benchmarks host: the one built beside them, with its declaration.
#pragma once

#include "session/job_request.h"
#include "session/tile_sink.h"

inline ShaderRequest benchmarkedPlugin() {
    ShaderRequest shader;
    shader.plugin = VANTREL_PLUGIN_PATH;
    shader.declaration = VANTREL_DECLARATION_PATH;
    return shader;
}

// A sink that keeps nothing: what a benchmark of the shading alone hands its tiles to.
class DiscardingSink : public TileSink {
   public:
    void begin(const JobImage&, const ExrAttributes&) override {}
    void add(const FinishedTile&) override {}
    void end(const JobImage&, const ImageCounts&) override {}
};
