#include "session/plugin_location.h"

#include <filesystem>
#include <system_error>

#include "hosting/host_calls.h"

namespace fs = std::filesystem;

namespace {

// Set by the build: the plug-in and the map writer built with this renderer, the folder the host
// library is built in, and the file names the installation gives the two modules.
constexpr const char* kBuiltPlugin = VANTREL_BUILT_PLUGIN;
constexpr const char* kBuiltMapWriter = VANTREL_BUILT_MAP_WRITER;
constexpr const char* kHostLibraryBuildDirectory = VANTREL_HOST_LIBRARY_BUILD_DIR;
constexpr const char* kPluginFileName = VANTREL_PLUGIN_FILE_NAME;
constexpr const char* kMapWriterFileName = VANTREL_MAP_WRITER_FILE_NAME;

// The module built with the renderer (`built`), or the one named `fileName` beside the host
// library this process loaded.
std::string moduleBesideHostLibrary(const char* built, const char* fileName) {
    const char* library = vantrel_host_library_path();
    if (library == nullptr || *library == '\0') return built;
    std::error_code error;
    const fs::path folder = fs::absolute(library, error).parent_path();
    if (error) return built;
    // A build tree that is gone (an installation elsewhere) is not where the library is.
    if (fs::equivalent(folder, kHostLibraryBuildDirectory, error)) return built;
    return (folder / fileName).lexically_normal().string();
}

}  // namespace

std::string defaultPluginPath() {
    return moduleBesideHostLibrary(kBuiltPlugin, kPluginFileName);
}

std::string mapWriterPath() {
    return moduleBesideHostLibrary(kBuiltMapWriter, kMapWriterFileName);
}
