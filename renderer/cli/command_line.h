// The renderer's command line: a table of options for each mode and one of those both take
// (command_line.cpp), each option declared once with its help text and converted into its typed
// place in the job request where it is declared. --help prints the tables. Nothing below the
// command line sees the options themselves.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "session/job_request.h"
#include "session/output_request.h"

// A malformed command line: main ends the run with exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RenderCommand {
    RenderRequest job;
    OutputRequest outputs = OutputRequest::forRender();
    bool checkOnly = false;  // check the options, the plug-in and the model; render nothing
};

struct BakeCommand {
    BakeRequest job;
    OutputRequest outputs = OutputRequest::forBake();
    bool listTiles = false;  // print the tiles it would bake, one a line, and bake nothing
};

struct CommandLine {
    std::variant<RenderCommand, BakeCommand> command;
    bool quiet = false;                  // no progress bar and no summary
    std::optional<std::string> summary;  // write the job's summary as JSON to this file
    bool listOutputs = false;  // print what the job would write, as JSON, and write nothing
    bool help = false;         // print usageText(isBake()) and do nothing else

    bool isBake() const { return std::holds_alternative<BakeCommand>(command); }
};

// Throws UsageError for an unknown option, a missing or malformed value.
CommandLine parseCommandLine(int argc, const char* const* argv);

// What --help prints: the camera render's options, or with `bake` the bake's.
std::string usageText(bool bake = false);
