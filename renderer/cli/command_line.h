// The renderer's command line: one table of options (command_line.cpp), each declared once with
// its help text, turned into the request of a camera render or of a bake (job_requests.h); --help
// prints that table. Nothing below the command line sees the options themselves.
#pragma once

#include <stdexcept>
#include <string>
#include <variant>

#include "jobs/job_requests.h"

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    std::variant<RenderRequest, BakeRequest> job;
    bool help = false;  // print usageText(isBake()) and do nothing else

    bool isBake() const { return std::holds_alternative<BakeRequest>(job); }
};

// Throws UsageError for an unknown option, a missing or malformed value.
CommandLine parseCommandLine(int argc, const char* const* argv);

// What --help prints: the camera render's options, or with `bake` the bake's.
std::string usageText(bool bake = false);
