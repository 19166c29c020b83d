// A file the renderer cannot use, and why: the one error for input that cannot be used and for
// images that cannot be written, worded in one place (file_error.cpp) as
//   cannot use the mesh file 'duck.dae': it holds no triangles
// main turns it, like every other error of a job, into exit code 1.
#pragma once

#include <stdexcept>
#include <string>

struct FileError : std::runtime_error {
    enum class File { kMesh, kPlugin, kDeclaration, kExrImage, kPngImage, kMap, kSummary };

    FileError(File file, std::string path, std::string why);

    File file;
    std::string path;
    std::string why;
};
