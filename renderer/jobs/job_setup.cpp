/*
 * Builds what both jobs share from their requests. hostPlugin loads the plug-in and applies the
 * renderer's defaults before the user's --set and --connect. imageChannels turns the declaration
 * into the frame's channels, the EXR's channels, the picture's field and the map plans.
 * renderRecord gathers the header record. The host must outlive the ImageChannels and RenderRecord
 * made from it, because they keep pointers into its declaration and instance.
 */
#include "jobs/job_setup.h"

#include "base/names.h"
#include "hosting/parameter_values.h"
#include "session/plugin_location.h"

std::unique_ptr<PluginHost> hostPlugin(const ShaderRequest& request) {
    auto host = std::make_unique<PluginHost>(request.pluginPath(), request.declarationPath());
    ShaderInstance& instance = host->instance();
    // Defaults are applied first so that a --set naming the same parameter comes after them; the
    // user's settings then follow in command-line order.
    applyRendererDefaults(instance);
    for (const auto& [name, value] : request.settings) instance.set(name, value);
    for (const auto& [name, shader] : request.connections)
        instance.connect(name, parseBuiltinShader(shader));
    return host;
}

ImageChannels imageChannels(const Declaration& declaration, const ImageRequest& request) {
    // The picture's field is looked up first; an unknown name fails with the list of the shader's
    // results.
    const DeclaredField* shown = declaration.result(request.pngField);
    if (shown == nullptr) {
        throw ParameterError(
            "--png-field: shader '" + declaration.shader + "' has no result '" + request.pngField +
            "' (its results: " +
            joinedNames(declaration.results, [](const DeclaredField& f) { return f.name; }) + ")");
    }
    std::vector<FrameChannel> all = frameChannels(declaration);
    std::vector<OutputChannel> written = outputChannels(all, request.channels, request.half);
    std::unique_ptr<MapWriter> writer;
    // The writer module is loaded only when a --map is asked for. The loop below dereferences it
    // only then, since it runs once per map.
    if (!request.maps.empty()) writer = std::make_unique<MapWriter>(mapWriterPath());
    std::vector<MapPlan> maps;
    for (const auto& [what, path] : request.maps)
        maps.push_back(planMap(*writer, all, what, path, request.mapDepth, request.mapRange));
    // Moving the unique_ptr keeps the writer at the same address, so each plan's writer pointer
    // still points at it inside the returned struct.
    return {std::move(all), std::move(written), shown, std::move(maps), std::move(writer)};
}

RenderRecord renderRecord(const PluginHost& host, const JobRequest& request,
                          const std::string& sceneSource, bool ground, const Camera& camera) {
    return {host.pluginPath(),
            host.plugin().version,
            host.declaration().path,
            sceneSource,
            ground,
            request.samples,
            request.spread.degrees,
            distributionName(request.spread.distribution),
            camera,
            &host.instance(),
            request.shader.connections};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string spreadText(const ProbeSpread& spread) {
    // The negated test returns empty for a NaN spread as well as for 0 or less.
    if (!(spread.degrees > 0.0)) return {};
    return ", spread " + messageNumber(spread.degrees) + " degrees " +
           distributionName(spread.distribution);
}
