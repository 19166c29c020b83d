/*
 * Loads the map writer module at run time with dlopen and calls its two C entry points through
 * pointers looked up by name. The module stays loaded for the writer's whole life and is closed in
 * the destructor.
 */
#include "maps/map_writer.h"

#include <dlfcn.h>

#include <stdexcept>

#include "maps/map_writer_interface.h"

MapWriter::MapWriter(const std::string& modulePath)
    : module_(dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (module_ == nullptr) {
        const char* why = dlerror();
        throw std::runtime_error("cannot load the map writer '" + modulePath +
                                 "': " + (why ? why : "unknown error"));
    }
    format_ = dlsym(module_, "vantrel_map_format");
    write_ = dlsym(module_, "vantrel_map_write");
    // Both symbols must be present. The handle is closed here before throwing, since no destructor
    // runs for a constructor that throws.
    if (format_ == nullptr || write_ == nullptr) {
        dlclose(module_);
        throw std::runtime_error("cannot load the map writer '" + modulePath +
                                 "': it lacks vantrel_map_format or vantrel_map_write");
    }
}

MapWriter::~MapWriter() {
    dlclose(module_);
}

std::optional<std::string> MapWriter::format(const std::string& path) const {
    char name[64];
    // A false return means that no writer takes the path's extension; otherwise `name` holds the
    // format's name.
    if (!reinterpret_cast<VantrelMapFormat>(format_)(path.c_str(), name, sizeof name))
        return std::nullopt;
    return std::string(name);
}

void MapWriter::write(const std::string& path, const std::string& file, int width, int height,
                      int channels, int bits, const std::function<void(int, void*)>& row) const {
    // A captureless lambda converts to a plain function pointer. It casts the context back to the
    // std::function and passes each row request on to it.
    const VantrelMapRow fill = [](void* context, int y, void* out) {
        (*static_cast<const std::function<void(int, void*)>*>(context))(y, out);
    };
    char why[512];
    // On failure, the text in `why` becomes the exception's message.
    if (!reinterpret_cast<VantrelMapWrite>(write_)(
            path.c_str(), file.c_str(), width, height, channels, bits, fill,
            const_cast<std::function<void(int, void*)>*>(&row), why, sizeof why)) {
        throw std::runtime_error(why);
    }
}
