// A file written under a name of its own until it is whole: only then does it take its name, so
// that a failed write leaves no file, nor a broken one in place of an earlier one. Every image the
// renderer writes goes through this.
#pragma once

#include <string>

#include "base/file_error.h"

class WholeFile {
   public:
    // Makes the folder the file goes in, and the folders above it; throws FileError when it
    // cannot, or when a folder has the file's name.
    WholeFile(FileError::File kind, std::string path);
    // Removes the file written so far unless it took its name.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    const std::string& path() const { return path_; }
    // Where the file is written until it is whole.
    const std::string& partialPath() const { return partial_; }

    // Gives the whole file its name; removes it and throws FileError when it cannot.
    void name();
    // The error that this file cannot be written, and why; the file written so far is removed.
    FileError failure(const std::string& why);

   private:
    FileError::File kind_;
    std::string path_, partial_;
    bool named_ = false;
};
