/*
 * Resolves a request's defaults: the plug-in path, the declaration beside it, the thread count and
 * a distribution's printed name.
 */
#include "job_specs.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "plugin_location.h"

std::string ShaderSpec::pluginPath() const {
    return plugin.empty() ? defaultPluginPath() : plugin;
}

std::string ShaderSpec::declarationPath() const {
    if (declaration) return *declaration;
    // For example, lib/vantrel.so becomes lib/vantrel.decl.
    return std::filesystem::path(pluginPath()).replace_extension(".decl").string();
}

int JobSpec::renderThreads() const {
    // hardware_concurrency may return 0 when it is unknown; max keeps at least one thread.
    return threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
}

const char* distributionName(ConeDistribution distribution) {
    return distribution == ConeDistribution::kCosine ? "cosine" : "uniform";
}
