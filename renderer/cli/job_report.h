// What the command line tells of a job: the summary lines on standard error, the summary as JSON
// for other programs (--summary), and the images and files a job would make (--list-outputs).
#pragma once

#include <string>
#include <vector>

#include "session/file_sink.h"
#include "session/output_request.h"
#include "session/session.h"

// What is known of a job when it ends, however it ends.
struct JobOutcome {
    bool bake = false;
    int exitCode = 0;
    std::string error;                // why it failed; empty when it did not
    std::vector<JobImage> planned;    // the images it was to make, when known
    std::vector<ImageResult> shaded;  // the images done, in order
    const FileSink* files = nullptr;  // what wrote them
    double seconds = 0.0;             // the whole job, set-up included
    double shadingSeconds = 0.0;      // its images' shading and writing
    int threads = 0;
    std::vector<std::string> warnings;
};

// The JSON summary: the program, the mode, the folder relative paths are from, whether it
// succeeded (exit code, error), its seconds,
// threads and samples, and each image it was to make with its tile or frame, its size, what it
// covered and its samples, and its files, each with whether it is whole and, when it is, its size
// and modification time (so that a farm can tell the file this run wrote from one left before).
std::string summaryJson(const JobOutcome& outcome);

// The images a job would make, each with its tile or frame and the files it writes.
std::string outputListJson(bool bake, const std::vector<JobImage>& images,
                           const OutputRequest& outputs);
