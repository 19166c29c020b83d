// Checks of a job's files before anything is shaded: every file has a path of its own, however
// it is spelled (./o/c.exr and o/c.exr, a link to a folder, <UDIM> expanded), and every file's
// folder can be made and written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/file_sink.h"
#include "session/output_request.h"
#include "session/tile_sink.h"

// Throws RequestError naming the two outputs when two files of the images (or the summary, when
// given) are one file.
void checkDistinctFiles(const std::vector<JobImage>& images, const OutputRequest& outputs,
                        const std::optional<std::string>& summary);

// Throws FileError naming the file when its folder cannot be made or written: found by writing a
// file into the nearest folder that exists (and removing it), which holds for a read-only file
// system and for any user, root included.
void checkWritableFolders(const std::vector<JobImage>& images, const OutputRequest& outputs);

// What the files of the images take, by the file system they go to. Throws FileError when a file
// system has less room than even the best compression could make of its files; returns a note for
// the user when they come to a gigabyte or more uncompressed ("this job writes up to 35.2 GB
// uncompressed into '/out', which has 78.1 GB free"), else nothing.
std::optional<std::string> checkFreeSpace(const std::vector<JobImage>& images,
                                          const FileSink& files);
