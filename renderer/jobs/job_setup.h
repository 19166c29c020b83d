// What every job of the renderer (a camera render, a bake) sets up the same way: the plug-in's
// path and declaration, the shader instance with the renderer's settings and the user's --set and
// --connect, and the plug-in's init and exit calls in a production renderer's order.
#pragma once

#include <chrono>
#include <string>

#include "command_line.h"
#include "declaration.h"
#include "render_states.h"
#include "shader_instance.h"
#include "shader_plugin.h"

// The plug-in the options name, or the one that belongs to this renderer.
std::string pluginPath(const Options& options);
// The declaration the options name, or the one beside the plug-in.
std::string declarationPath(const Options& options);
// Throws PluginError when the plug-in file is not there: said first, as the declaration is looked
// for beside it.
void requirePluginFile(const Options& options);

// The renderer's defaults (renderer_defaults.h), then the options' --set and --connect, in order.
void applySettings(const Options& options, ShaderInstance& instance);

// The result field the PNG picture shows; throws ParameterError listing the results there are.
const DeclaredField& previewField(const Declaration& declaration, const std::string& name);

// The plug-in's shader set up for one job: vantrel_init for the shader and then, when it asks
// for it, for the instance; on destruction vantrel_exit for the instance and then the shader.
class PluginLifetime {
   public:
    PluginLifetime(const ShaderPlugin& plugin, ShaderInstance& instance,
                   const RenderContext& context);
    ~PluginLifetime();
    PluginLifetime(const PluginLifetime&) = delete;
    PluginLifetime& operator=(const PluginLifetime&) = delete;

   private:
    const ShaderPlugin& plugin_;
    ShaderInstance& instance_;
    StateChain states_;
    RenderState& state_;
    int32_t initInstances_ = 0;
};

// The render threads the options ask for: one per core by default.
int renderThreads(const Options& options);

double secondsSince(std::chrono::steady_clock::time_point start);
