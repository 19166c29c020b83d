// vantrel-render: a reference renderer that hosts the vantrel plug-in.
#include <cstdio>
#include <exception>
#include <new>

#include "bake_job.h"
#include "command_line.h"
#include "render_job.h"

int main(int argc, char** argv) {
    Options options;
    try {
        options = parseCommandLine(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vantrel-render: %s\nRun 'vantrel-render --help' for the options.\n",
                     e.what());
        // Exit status 2 marks a command-line error, 1 a failed job and 0 success.
        return 2;
    }
    if (options.help) {
        // With --help no job runs; naming `bake` prints the bake's options instead of the camera
        // render's.
        std::fputs(usageText(options.bake.requested).c_str(), stdout);
        return 0;
    }
    try {
        if (options.bake.requested) {
            runBakeJob(options);
        } else {
            runRenderJob(options);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported with the width and height from the options, and the
        // exit status is still 1.
        std::fprintf(stderr, "vantrel-render: error: not enough memory for a %d x %d image\n",
                     options.width, options.height);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-render: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
