// The shader plug-in, loaded the way a production renderer loads it: by path with the dynamic
// loader, the entry points found by the names the declaration gives, its version checked against
// the declaration's, and the module of the host functions (the host library) handed over when the
// plug-in has the binding layer.
#pragma once

#include <cstddef>
#include <string>

#include "base/file_error.h"
#include "declaration.h"
#include "hosting/sample_shader.h"
#include "vantrel_host.h"

class ShaderPlugin {
   public:
    // Throws FileError when the file cannot be loaded, lacks an entry point of the declared
    // shader, or reports another version than the declaration, or when the declaration lays out
    // the blocks otherwise than the plug-in.
    ShaderPlugin(const std::string& path, const Declaration& declaration);
    ~ShaderPlugin();
    ShaderPlugin(const ShaderPlugin&) = delete;
    ShaderPlugin& operator=(const ShaderPlugin&) = delete;

    bool hasBindingLayer() const { return setModuleHandle_ != nullptr; }

    VantrelInitFn init = nullptr;
    VantrelExitFn exit = nullptr;
    VantrelShaderFn shader = nullptr;
    int32_t version = 0;

   private:
    void* hostLibrary_ = nullptr;  // in the global scope while the plug-in is loaded
    void* handle_ = nullptr;
    MiSetModuleHandleFn setModuleHandle_ = nullptr;
};

// One instance of the plug-in's shader with its parameter block, as a SampleShader.
class PluginSampleShader : public SampleShader {
   public:
    PluginSampleShader(const ShaderPlugin& plugin, ProbeParameters* parameters,
                       std::size_t resultSize)
        : plugin_(plugin), parameters_(parameters), resultSize_(resultSize) {}
    void shade(void* result, RenderState& state) const override;

   private:
    const ShaderPlugin& plugin_;
    ProbeParameters* parameters_;
    std::size_t resultSize_;
};
