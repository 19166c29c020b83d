/*
 * Everything is written to the path plus ".partial". name() renames that file onto the path.
 * Otherwise the destructor or failure() deletes it, and errors from that removal are ignored.
 */
#include "images/whole_file.h"

#include <filesystem>
#include <utility>

WholeFile::WholeFile(FileError::File kind, std::string path)
    : kind_(kind), path_(std::move(path)), partial_(path_ + ".partial") {
    // A folder of that name could never be replaced by the file: said before anything is written.
    std::error_code ignored;
    if (std::filesystem::is_directory(path_, ignored))
        throw FileError(kind_, path_, "it is a folder");
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    // An empty parent means a bare file name in the working folder, so no folder is made.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    if (error) {
        throw FileError(kind_, path_,
                        "its folder '" + parent.string() + "' cannot be made: " + error.message());
    }
}

WholeFile::~WholeFile() {
    if (named_) return;
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
}

void WholeFile::name() {
    std::error_code error;
    std::filesystem::rename(partial_, path_, error);
    if (error) throw failure(error.message());
    // Set only after a successful rename, so the destructor still removes the partial file when
    // the rename fails.
    named_ = true;
}

FileError WholeFile::failure(const std::string& why) {
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    return FileError(kind_, path_, why);
}
