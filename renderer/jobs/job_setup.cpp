#include "job_setup.h"

#include <cstdio>

#include "names.h"
#include "parameter_values.h"
#include "plugin_location.h"

std::unique_ptr<PluginHost> hostPlugin(const ShaderSpec& spec) {
    auto host = std::make_unique<PluginHost>(spec.pluginPath(), spec.declarationPath());
    ShaderInstance& instance = host->instance();
    applyRendererDefaults(instance);
    for (const auto& [name, value] : spec.settings) instance.set(name, value);
    for (const auto& [name, shader] : spec.connections)
        instance.connect(name, parseBuiltinShader(shader));
    return host;
}

ImageChannels imageChannels(const Declaration& declaration, const ImageSpec& spec) {
    const DeclaredField* shown = declaration.result(spec.pngField);
    if (shown == nullptr) {
        throw ParameterError(
            "--png-field: shader '" + declaration.shader + "' has no result '" + spec.pngField +
            "' (its results: " +
            joinedNames(declaration.results, [](const DeclaredField& f) { return f.name; }) + ")");
    }
    std::vector<FrameChannel> all = frameChannels(declaration);
    std::vector<OutputChannel> written = outputChannels(all, spec.channels, spec.half);
    std::unique_ptr<MapWriter> writer;
    if (!spec.maps.empty()) writer = std::make_unique<MapWriter>(mapWriterPath());
    std::vector<MapPlan> maps;
    for (const auto& [what, path] : spec.maps)
        maps.push_back(planMap(*writer, all, what, path, spec.mapDepth, spec.mapRange));
    return {std::move(all), std::move(written), shown, std::move(maps), std::move(writer)};
}

RenderRecord renderRecord(const PluginHost& host, const JobSpec& spec,
                          const std::string& sceneSource, bool ground, const Camera& camera) {
    return {host.pluginPath(),
            host.plugin().version,
            host.declaration().path,
            sceneSource,
            ground,
            spec.samples,
            spec.spread.degrees,
            distributionName(spec.spread.distribution),
            camera,
            &host.instance(),
            spec.shader.connections};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string spreadText(const ProbeSpread& spread) {
    if (!(spread.degrees > 0.0)) return {};
    char text[64];
    std::snprintf(text, sizeof text, ", spread %g degrees %s", spread.degrees,
                  distributionName(spread.distribution));
    return text;
}
