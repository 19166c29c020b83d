// The plug-in the renderer's benchmarks host: the one built beside them, with its declaration.
#pragma once

#include "jobs/job_requests.h"

inline ShaderRequest benchmarkedPlugin() {
    ShaderRequest request;
    request.plugin = VANTREL_PLUGIN_PATH;
    request.declaration = VANTREL_DECLARATION_PATH;
    return request;
}
