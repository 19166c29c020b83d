/*
 * Builds the plug-in host member by member, each from the earlier ones, and brackets one render
 * with the plug-in's init and exit calls.
 */
#include "hosting/plugin_host.h"

#include <filesystem>

namespace {

const std::string& existingPlugin(const std::string& path) {
    if (!std::filesystem::exists(path))
        throw FileError(FileError::File::kPlugin, path, "no such file");
    return path;
}

}  // namespace

PluginHost::PluginHost(const std::string& pluginPath, const std::string& declarationPath)
    : pluginPath_(existingPlugin(pluginPath)),
      declaration_(readDeclaration(declarationPath)),
      plugin_(pluginPath_, declaration_),
      instance_(declaration_),
      shader_(plugin_, instance_.parameters(), declaration_.resultSize) {}

PluginLifetime::PluginLifetime(PluginHost& host, const RenderContext& context)
    : host_(host), states_(context), state_(states_.freshSample()) {
    state_.shader = host.instance().call();
    host.plugin().init(&state_, nullptr, &initInstances_);
    // The shader-wide init sets initInstances_. Only when it is nonzero is the instance
    // initialised, and the destructor undoes the two in reverse order.
    if (initInstances_) {
        int32_t unused = 0;
        host.plugin().init(&state_, host.instance().parameters(), &unused);
    }
}

PluginLifetime::~PluginLifetime() {
    if (initInstances_) host_.plugin().exit(&state_, host_.instance().parameters());
    host_.plugin().exit(&state_, nullptr);
}
