/*
 * Fills in the defaults that need code: the plug-in and declaration paths, the thread count, and a
 * cone spread's text.
 */
#include "session/job_request.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "base/names.h"
#include "session/plugin_location.h"

std::string ShaderRequest::pluginPath() const {
    return plugin.empty() ? defaultPluginPath() : plugin;
}

std::string ShaderRequest::declarationPath() const {
    if (declaration) return *declaration;
    return std::filesystem::path(pluginPath()).replace_extension(".decl").string();
}

int JobSettings::renderThreads() const {
    // hardware_concurrency can return 0 when unknown, so at least one thread is used.
    return threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
}

const char* distributionName(ConeDistribution distribution) {
    return distribution == ConeDistribution::kCosine ? "cosine" : "uniform";
}

std::string spreadText(const ProbeSpread& spread) {
    // Written as !(x > 0) so that a NaN spread also gives empty text.
    if (!(spread.degrees > 0.0)) return {};
    return ", spread " + messageNumber(spread.degrees) + " degrees " +
           distributionName(spread.distribution);
}
