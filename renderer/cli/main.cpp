// vantrel-render: a reference renderer that hosts the vantrel plug-in. The one place where errors
// become messages and exit codes: 2 for a malformed command line, 1 for anything a job cannot use
// or write.
#include <cstdio>
#include <exception>
#include <new>

#include "cli/command_line.h"
#include "jobs/bake_job.h"
#include "jobs/render_job.h"

namespace {

void run(const RenderRequest& request) {
    runRenderJob(request);
}
void run(const BakeRequest& request) {
    if (request.listTiles) {
        listBakeTiles(request);
    } else {
        runBakeJob(request);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    try {
        line = parseCommandLine(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vantrel-render: %s\nRun 'vantrel-render --help' for the options.\n",
                     e.what());
        return 2;
    }
    if (line.help) {
        std::fputs(usageText(line.isBake()).c_str(), stdout);
        return 0;
    }
    try {
        std::visit([](const auto& request) { run(request); }, line.job);
    } catch (const std::bad_alloc&) {
        // Both jobs make an image of width x height pixels or texels.
        std::visit(
            [](const auto& request) {
                std::fprintf(stderr,
                             "vantrel-render: error: not enough memory for a %d x %d image\n",
                             request.width, request.height);
            },
            line.job);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-render: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
