// The plug-in the renderer's benchmarks host: the one built beside them, with its declaration.
#pragma once

#include "job_specs.h"

inline ShaderSpec benchmarkedPlugin() {
    ShaderSpec spec;
    spec.plugin = VANTREL_PLUGIN_PATH;
    spec.declaration = VANTREL_DECLARATION_PATH;
    return spec;
}
