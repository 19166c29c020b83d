#include "job_setup.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "parameter_values.h"
#include "plugin_location.h"
#include "renderer_defaults.h"

std::string pluginPath(const Options& options) {
    return options.plugin.empty() ? defaultPluginPath() : options.plugin;
}

std::string declarationPath(const Options& options) {
    if (options.declaration) return *options.declaration;
    return std::filesystem::path(pluginPath(options)).replace_extension(".decl").string();
}

void requirePluginFile(const Options& options) {
    if (!std::filesystem::exists(pluginPath(options))) {
        throw PluginError("cannot load the plug-in '" + pluginPath(options) + "': no such file");
    }
}

void applySettings(const Options& options, ShaderInstance& instance) {
    applyRendererDefaults(instance);
    for (const auto& [name, value] : options.settings) instance.set(name, value);
    for (const auto& [name, shader] : options.connections)
        instance.connect(name, parseBuiltinShader(shader));
}

const DeclaredField& previewField(const Declaration& declaration, const std::string& name) {
    if (const DeclaredField* field = declaration.result(name)) return *field;
    std::string known;
    for (const DeclaredField& f : declaration.results)
        known += (known.empty() ? "" : ", ") + f.name;
    throw ParameterError("--png-field: shader '" + declaration.shader + "' has no result '" + name +
                         "' (its results: " + known + ")");
}

PluginLifetime::PluginLifetime(const ShaderPlugin& plugin, ShaderInstance& instance,
                               const RenderContext& context)
    : plugin_(plugin), instance_(instance), states_(context), state_(states_.freshSample()) {
    state_.shader = instance.call();
    plugin.init(&state_, nullptr, &initInstances_);
    if (initInstances_) {
        int32_t unused = 0;
        plugin.init(&state_, instance.parameters(), &unused);
    }
}

PluginLifetime::~PluginLifetime() {
    if (initInstances_) plugin_.exit(&state_, instance_.parameters());
    plugin_.exit(&state_, nullptr);
}

int renderThreads(const Options& options) {
    return options.threads > 0 ? options.threads
                               : int(std::max(1u, std::thread::hardware_concurrency()));
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
