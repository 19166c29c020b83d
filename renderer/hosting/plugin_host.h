// The plug-in as a production renderer hosts it, set up in one order: the plug-in file looked for
// (its absence said first, as the declaration is looked for beside it), its declaration read, the
// library loaded and checked against the declaration, and one instance of its shader, whose
// parameters the job then sets. Jobs, tests and benchmarks all host it through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "declaration.h"
#include "hosting/render_states.h"
#include "hosting/shader_instance.h"
#include "hosting/shader_plugin.h"

class PluginHost {
   public:
    // Throws FileError when the plug-in cannot be used, DeclarationError when its declaration
    // cannot be read.
    PluginHost(const std::string& pluginPath, const std::string& declarationPath);
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    const std::string& pluginPath() const { return pluginPath_; }
    const Declaration& declaration() const { return declaration_; }
    const ShaderPlugin& plugin() const { return plugin_; }
    ShaderInstance& instance() { return instance_; }
    const ShaderInstance& instance() const { return instance_; }
    // The instance's shader as the renderer runs it at every sample.
    const SampleShader& shader() const { return shader_; }

   private:
    std::string pluginPath_;
    Declaration declaration_;
    ShaderPlugin plugin_;
    ShaderInstance instance_;
    PluginSampleShader shader_;
};

// The shader set up for one render over a hosted scene: vantrel_init for the shader and then,
// when it asks for it, for the instance; on destruction vantrel_exit for the instance and then the
// shader.
class PluginLifetime {
   public:
    PluginLifetime(PluginHost& host, const RenderContext& context);
    ~PluginLifetime();
    PluginLifetime(const PluginLifetime&) = delete;
    PluginLifetime& operator=(const PluginLifetime&) = delete;

   private:
    PluginHost& host_;
    StateChain states_;
    RenderState& state_;
    int32_t initInstances_ = 0;
};
