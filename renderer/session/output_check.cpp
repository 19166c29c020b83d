/*
 * Checks a job's output files before any shading. filesOf turns one image's request into labelled
 * paths: the EXR, then the PNG, then each map. checkDistinctFiles compares every pair of these
 * paths, plus the summary, after resolving links and dots. checkWritableFolders creates and
 * removes a temporary file in each nearest existing folder. checkFreeSpace groups a FileSink's
 * planned files by file system and compares their sizes with the room free there. The three checks
 * share no state, and each throws at the first problem it meets.
 */
#include "session/output_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "base/file_error.h"
#include "base/request_error.h"

namespace fs = std::filesystem;

namespace {

// Pairs a path with the command-line option that named it, so an error can point at the option;
// kind picks the FileError category the file is reported under.
struct NamedFile {
    std::string option;  // "--exr", "--map backDistance", ...
    std::string path;
    FileError::File kind;
};

// The map index m lines up paths.maps with outputs.maps because imageFilePaths pushes one path per
// map in request order; a map's label is "--map " followed by its field name.
std::vector<NamedFile> filesOf(const JobImage& image, const OutputRequest& outputs) {
    const ImageFilePaths paths = imageFilePaths(outputs, image);
    std::vector<NamedFile> files = {{"--exr", paths.exr, FileError::File::kExrImage},
                                    {"--png", paths.png, FileError::File::kPngImage}};
    for (std::size_t m = 0; m < paths.maps.size(); ++m)
        files.push_back({"--map " + outputs.maps[m].first, paths.maps[m], FileError::File::kMap});
    return files;
}

// The file a path names: its folders' links and dots resolved, as far as they exist.
// The nearest folder of a file's path that is there.
fs::path nearestFolder(const std::string& path) {
    // Made absolute first, so a relative "o/c.exr" climbs from the working directory. With only
    // /out existing, "/out/a/b/c.exr" tries /out/a/b, then /out/a, and stops at /out. The loop
    // ends at the root, and an error from exists counts as absent.
    fs::path folder = fs::absolute(path).parent_path();
    std::error_code error;
    while (!fs::exists(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

// "463.9 GB", "2.0 MB", "512.0 kB".
std::string sizeText(double bytes) {
    // The units are decimal: 463.9e9 bytes gives "463.9 GB". Anything under 1e6 is shown in kB, so
    // 500 bytes gives "0.5 kB".
    char text[32];
    if (bytes >= 1e9) {
        std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    } else if (bytes >= 1e6) {
        std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
    }
    return text;
}

// weakly_canonical resolves links and dots in the existing part of the path; if either call fails,
// lexical normalisation still makes "./o/c.exr" and "o/c.exr" equal.
fs::path canonical(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path).lexically_normal() : resolved;
}

// The path comparison catches files that don't exist yet. equivalent catches two names of one
// existing file, and any error from it, such as a missing file, gives false.
bool sameFile(const NamedFile& a, const NamedFile& b) {
    if (canonical(a.path) == canonical(b.path)) return true;
    std::error_code error;
    return fs::equivalent(a.path, b.path, error);  // two names of one existing file (a hard link)
}

}  // namespace

// The files of all images are gathered, then each pair is compared once (j < i), so the earlier
// file's option comes first in the message.
void checkDistinctFiles(const std::vector<JobImage>& images, const OutputRequest& outputs,
                        const std::optional<std::string>& summary) {
    std::vector<NamedFile> files;
    for (const JobImage& image : images) {
        for (NamedFile& f : filesOf(image, outputs)) files.push_back(std::move(f));
    }
    // Appended last so the summary is compared with every image's files.
    if (summary) files.push_back({"--summary", *summary, FileError::File::kSummary});
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (!sameFile(files[i], files[j])) continue;
            // Identical spellings quote the path once; different spellings, such as 'o/c.exr' and
            // './o/c.exr', are both quoted.
            const std::string how =
                files[i].path == files[j].path
                    ? "'" + files[i].path + "'"
                    : "'" + files[j].path + "' and '" + files[i].path + "' are one file";
            throw RequestError(files[j].option + " and " + files[i].option +
                               " name the same file: " + how);
        }
    }
}

// The probed set makes each folder be written into once, however many files of however many images
// go there.
void checkWritableFolders(const std::vector<JobImage>& images, const OutputRequest& outputs) {
    std::set<fs::path> probed;
    for (const JobImage& image : images) {
        for (const NamedFile& file : filesOf(image, outputs)) {
            // The nearest folder that is there: the others are made in it.
            const fs::path folder = nearestFolder(file.path);
            // insert reports false for a folder already probed, which is skipped.
            if (!probed.insert(folder).second) continue;
            std::error_code error;
            // The nearest existing path may be a regular file: with "a.exr/x.exr" where a.exr is a
            // file, no folder can be made under it.
            if (!fs::is_directory(folder, error)) {
                throw FileError(
                    file.kind, file.path,
                    "its folder cannot be made: '" + folder.string() + "' is not a folder");
            }
            // mkstemp replaces the six X's with unique characters and creates the file
            // exclusively, so no existing file is touched. The file is closed and unlinked at
            // once, leaving nothing behind.
            std::string probe = (folder / ".vantrel-probe-XXXXXX").string();
            const int fd = mkstemp(probe.data());
            if (fd < 0) {
                throw FileError(file.kind, file.path,
                                "nothing can be written into '" + folder.string() +
                                    "': " + std::strerror(errno));
            }
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
}

std::optional<std::string> checkFreeSpace(const std::vector<JobImage>& images,
                                          const FileSink& files) {
    struct Room {
        fs::path folder;  // one of the file system's folders the job writes into
        double raw = 0.0, least = 0.0;
    };
    // Keyed by device, so folders on one file system add into one total; the first folder seen
    // stands for that file system in messages.
    std::map<dev_t, Room> rooms;  // by file system
    double raw = 0.0;
    for (const JobImage& image : images) {
        for (const FileSink::PlannedFile& file : files.plannedFiles(image)) {
            const fs::path folder = nearestFolder(file.path);
            struct stat status {};
            // A folder that cannot be stat'd is skipped: its files count toward neither a room nor
            // the job's total.
            if (::stat(folder.c_str(), &status) != 0) continue;
            Room& room = rooms[status.st_dev];
            if (room.folder.empty()) room.folder = folder;
            room.raw += file.rawBytes;
            room.least += file.leastBytes;
            raw += file.rawBytes;
        }
    }
    std::string note;
    for (const auto& [device, room] : rooms) {
        struct statvfs space {};
        if (::statvfs(room.folder.c_str(), &space) != 0) continue;
        // Blocks available to unprivileged users times the fragment size.
        const double free = double(space.f_bavail) * double(space.f_frsize);
        // Only the best-compression size must fit, so a job too large uncompressed still passes.
        // The error is reported against the file system's folder, under the EXR category.
        if (room.least > free) {
            throw FileError(FileError::File::kExrImage, room.folder.string(),
                            "the job writes " + sizeText(room.raw) +
                                " uncompressed into this file system, at least " +
                                sizeText(room.least) + " however well it compresses, and it has " +
                                sizeText(free) + " free");
        }
        // One clause per file system, joined by "; ".
        note += std::string(note.empty() ? "" : "; ") + sizeText(room.raw) +
                " uncompressed into '" + room.folder.string() + "', which has " + sizeText(free) +
                " free";
    }
    // The threshold is the job's total across all file systems: 0.6 GB on each of two file systems
    // gives 1.2 GB, so a note is returned.
    if (raw < 1e9) return std::nullopt;
    return "this job writes up to " + note;
}
