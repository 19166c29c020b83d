/*
 * Builds the message of a FileError from what the renderer was doing with the file, the file's
 * path and why it failed, and keeps all three as fields.
 */
#include "base/file_error.h"

#include <utility>

namespace {

// What the renderer was doing with the file.
const char* attempt(FileError::File file) {
    // Each enumerator has its own case, so this switch gives the verb phrase that follows "cannot"
    // in the message.
    switch (file) {
        case FileError::File::kMesh: return "use the mesh file";
        case FileError::File::kPlugin: return "load the plug-in";
        case FileError::File::kDeclaration: return "use the shader declaration";
        case FileError::File::kExrImage: return "write the EXR image";
        case FileError::File::kPngImage: return "write the PNG image";
        case FileError::File::kMap: return "write the map";
        case FileError::File::kSummary: return "write the summary";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "use the file";
}

}  // namespace

// For example, kMesh, "duck.dae" and "it holds no triangles" give "cannot use the mesh file
// 'duck.dae': it holds no triangles".
FileError::FileError(File f, std::string p, std::string w)
    : std::runtime_error(std::string("cannot ") + attempt(f) + " '" + p + "': " + w),
      file(f),
      path(std::move(p)),
      why(std::move(w)) {}
