#include "session/plugin_location.h"

#include <dlfcn.h>

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Set by the build: the plug-in and the map writer built with this renderer, the folder the
// renderer is built in, and their paths relative to the folder the renderer is installed in.
constexpr const char* kBuiltPlugin = VANTREL_BUILT_PLUGIN;
constexpr const char* kBuiltMapWriter = VANTREL_BUILT_MAP_WRITER;
constexpr const char* kBuildDirectory = VANTREL_RENDERER_BUILD_DIR;
constexpr const char* kInstalledPluginFromExecutable = VANTREL_INSTALLED_PLUGIN_FROM_EXECUTABLE;
constexpr const char* kInstalledMapWriterFromExecutable =
    VANTREL_INSTALLED_MAP_WRITER_FROM_EXECUTABLE;

// Something in the executable's own image, for dladdr to place.
const char kInsideTheExecutable = 0;

// This process's executable file: /proc/self/exe, or, without /proc, the file the loader mapped
// the executable's image from. Empty when neither says.
fs::path ownExecutable() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (!error && path.is_absolute()) return path;
    Dl_info info{};
    if (dladdr(&kInsideTheExecutable, &info) != 0 && info.dli_fname && *info.dli_fname) {
        path = fs::weakly_canonical(fs::absolute(info.dli_fname, error), error);
        if (!error) return path;
    }
    return {};
}

// A module built with the renderer (at `built`) or installed with it (at `fromExecutable`,
// relative to the executable's folder).
std::string moduleOf(const fs::path& executable, const char* built, const char* fromExecutable) {
    if (executable.empty()) return built;
    const fs::path directory = executable.parent_path();
    std::error_code error;
    if (fs::equivalent(directory, kBuildDirectory, error)) return built;
    return (directory / fromExecutable).lexically_normal().string();
}

}  // namespace

std::string defaultPluginPathFor(const fs::path& executable) {
    return moduleOf(executable, kBuiltPlugin, kInstalledPluginFromExecutable);
}

std::string defaultPluginPath() {
    return defaultPluginPathFor(ownExecutable());
}

std::string mapWriterPath() {
    return moduleOf(ownExecutable(), kBuiltMapWriter, kInstalledMapWriterFromExecutable);
}
