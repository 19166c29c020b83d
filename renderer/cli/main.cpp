// vantrel-render: a reference renderer that hosts the vantrel plug-in; the command line in front
// of the renderer's one entrance (session/session.h). The one place where errors become messages
// and exit codes: 2 for a malformed command line, 1 for anything a job cannot use or write.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "base/file_error.h"
#include "base/names.h"
#include "cli/command_line.h"
#include "cli/job_report.h"
#include "images/whole_file.h"
#include "session/file_sink.h"
#include "session/output_check.h"
#include "session/session.h"

namespace {

// A signal that asks the run to end (SIGINT, SIGTERM as Slurm sends it at a time limit, SIGHUP):
// the run stops between tiles, the files not yet whole are removed, and the process then ends by
// the same signal, as a program killed by it does.
std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onStopSignal(int signal) {
    if (stopSignal == 0) stopSignal = signal;
    stopRequested.store(true);
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

// Ends the process by the signal that stopped it, as its default action would have.
[[noreturn]] void endBy(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

void warn(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        std::fprintf(stderr, "vantrel-render: warning: %s\n", w.c_str());
}

// A job run from the command line, and what is known of it however it ends.
struct CommandRun {
    const CommandLine& line;
    std::unique_ptr<Session> session;
    std::unique_ptr<FileSink> files;
    JobOutcome outcome;

    bool bake() const { return line.isBake(); }
    // Between the stages of set-up: a signal that came ends the run here.
    void stopIfAsked() const {
        if (stopRequested.load()) throw RunStopped();
    }
    const OutputRequest& outputs() const {
        return std::visit([](const auto& c) -> const OutputRequest& { return c.outputs; },
                          line.command);
    }

    void run();
    void runRender(const RenderCommand& command);
    void runBake(const BakeCommand& command);
    void say(const std::vector<std::string>& warnings) {
        outcome.warnings.insert(outcome.warnings.end(), warnings.begin(), warnings.end());
        warn(warnings);
    }
};

void CommandRun::run() {
    outcome.bake = bake();
    // The plug-in and the outputs are checked before the models are read.
    session =
        std::visit([](const auto& c) { return std::make_unique<Session>(c.job); }, line.command);
    outcome.threads = session->threads();
    files = std::make_unique<FileSink>(*session, outputs());
    outcome.files = files.get();
    stopIfAsked();
    outcome.planned = session->images();
    // Every file of every image (UDIM tiles, frames) known: checked before anything is shaded.
    try {
        checkDistinctFiles(outcome.planned, outputs(), line.summary);
    } catch (const RequestError& e) {
        throw UsageError(e.what());
    }
    checkWritableFolders(outcome.planned, outputs());
    if (const std::optional<std::string> note = checkFreeSpace(outcome.planned, *files);
        note && !line.quiet && !line.listOutputs) {
        std::fprintf(stderr, "vantrel-render: %s\n", note->c_str());
    }
    stopIfAsked();
    say(session->takeWarnings());
    if (line.listOutputs) {
        std::fputs(outputListJson(bake(), outcome.planned, outputs()).c_str(), stdout);
        return;
    }
    std::visit(
        [this](const auto& command) {
            if constexpr (std::is_same_v<std::decay_t<decltype(command)>, BakeCommand>) {
                runBake(command);
            } else {
                runRender(command);
            }
        },
        line.command);
    say(session->takeWarnings());
}

void CommandRun::runRender(const RenderCommand& command) {
    if (command.checkOnly) return;
    RunControl control;
    control.progressBar = !line.quiet;
    control.stop = &stopRequested;
    control.imageDone = [this](const ImageResult& r) { outcome.shaded.push_back(r); };
    const JobResult result = session->run(*files, control);
    outcome.shadingSeconds = result.seconds;
    if (line.quiet) return;
    const RenderRequest& job = command.job;
    for (std::size_t i = 0; i < result.images.size(); ++i) {
        const FileSink::Written& w = files->written()[i];
        const double writeSeconds = files->writeSeconds() / double(result.images.size());
        std::string maps;
        for (const std::string& m : w.maps) maps += (maps.empty() ? "; maps: " : ", ") + m;
        std::fprintf(stderr,
                     "%d x %d, %d samples per pixel%s, %d threads: rendered in %.2f s (%zu pixels "
                     "hit), written in %.2f s: %s (%zu channels), %s (%s, %g to %g)%s\n",
                     job.width, job.height, job.samples, spreadText(job.spread).c_str(),
                     result.threads, result.seconds / double(result.images.size()) - writeSeconds,
                     result.images[i].counts.covered, writeSeconds, w.paths.exr.c_str(),
                     files->exrChannelCount(), w.paths.png.c_str(),
                     files->shownField().name.c_str(), w.pngRange.low, w.pngRange.high,
                     maps.c_str());
    }
}

void CommandRun::runBake(const BakeCommand& command) {
    if (command.listTiles) {
        for (const JobImage& image : outcome.planned) std::printf("%d\n", image.tile);
        return;
    }
    const BakeRequest& job = command.job;
    RunControl control;
    control.progressBar = !line.quiet;
    control.stop = &stopRequested;
    control.imageDone = [&](const ImageResult& r) {
        outcome.shaded.push_back(r);
        if (line.quiet) return;
        const FileSink::Written& w = files->written().back();
        std::string maps;
        for (const std::string& m : w.maps) maps += (maps.empty() ? "; maps: " : ", ") + m;
        const std::string unprojected =
            job.high ? ", " + std::to_string(r.counts.unprojected) + " unprojected" : "";
        std::fprintf(stderr, "%s: %zu texels covered, %zu padded%s; %s (%s, %g to %g)%s\n",
                     w.paths.exr.c_str(), r.counts.covered, r.counts.padded, unprojected.c_str(),
                     w.paths.png.c_str(), files->shownField().name.c_str(), w.pngRange.low,
                     w.pngRange.high, maps.c_str());
    };
    const JobResult result = session->run(*files, control);
    outcome.shadingSeconds = result.seconds;
    if (line.quiet) return;
    const std::size_t count = result.images.size();
    const double texels = double(job.width) * job.height * double(count);
    std::string projection;
    if (job.high) {
        const ProjectionDistances d = session->projectionDistances();
        projection = " projected onto '" + job.high->label() + "'" +
                     (job.cage ? " from the cage '" + job.cage->label() + "'" : std::string()) +
                     " (front " + messageNumber(d.front) + ", rear " + messageNumber(d.rear) + ")";
    }
    std::fprintf(stderr,
                 "baked %zu image%s of %d x %d texels%s, %d samples per texel%s, %d threads, "
                 "in %.2f s: %.0f texels per second, %zu surface samples shaded\n",
                 count, count == 1 ? "" : "s", job.width, job.height, projection.c_str(),
                 job.samples, spreadText(job.spread).c_str(), result.threads, result.seconds,
                 texels / result.seconds, result.total.samples);
}

// Writes the JSON summary where --summary asks, whole or not at all; a summary that cannot be
// written is said, and fails a run that succeeded.
int writeSummary(const CommandLine& line, const JobOutcome& outcome) {
    // Not for a malformed command line: its --summary may name another output's file.
    if (!line.summary || outcome.exitCode == 2) return outcome.exitCode;
    try {
        WholeFile file(FileError::File::kSummary, *line.summary);
        std::FILE* out = std::fopen(file.partialPath().c_str(), "w");
        if (out == nullptr) throw file.failure("it cannot be opened");
        const std::string text = summaryJson(outcome);
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (std::fclose(out) != 0 || !written) throw file.failure("it cannot be written");
        file.name();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-render: error: %s\n", e.what());
        return outcome.exitCode == 0 ? 1 : outcome.exitCode;
    }
    return outcome.exitCode;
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
    catchStopSignals();
    CommandRun job{line, nullptr, nullptr, {}};
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    try {
        job.run();
        job.outcome.seconds = elapsed();
    } catch (const RunStopped&) {
        job.outcome.seconds = elapsed();
        if (job.files) job.files->abandon();  // what was not whole is gone
        const int signal = stopSignal;
        job.outcome.error = std::string("stopped by SIG") + sigabbrev_np(signal) +
                            ": no file of an image not yet done is left";
        job.outcome.exitCode = 128 + signal;
        std::fprintf(stderr, "\nvantrel-render: %s\n", job.outcome.error.c_str());
        writeSummary(line, job.outcome);
        endBy(signal);
    } catch (const UsageError& e) {
        // Found once the job's files were known: two outputs that are one file.
        job.outcome.seconds = elapsed();
        job.outcome.error = e.what();
        job.outcome.exitCode = 2;
        std::fprintf(stderr, "vantrel-render: %s\nRun 'vantrel-render --help' for the options.\n",
                     e.what());
    } catch (const std::bad_alloc&) {
        job.outcome.seconds = elapsed();
        // Every job makes images of width x height pixels or texels.
        const auto [width, height] = std::visit(
            [](const auto& c) {
                return std::pair{c.job.width, c.job.height};
            },
            line.command);
        job.outcome.error = "not enough memory for a " + std::to_string(width) + " x " +
                            std::to_string(height) + " image";
        job.outcome.exitCode = 1;
        std::fprintf(stderr, "vantrel-render: error: %s\n", job.outcome.error.c_str());
    } catch (const std::exception& e) {
        job.outcome.seconds = elapsed();
        if (job.files) job.files->abandon();
        job.outcome.error = e.what();
        job.outcome.exitCode = 1;
        std::fprintf(stderr, "vantrel-render: error: %s\n", e.what());
    }
    return writeSummary(line, job.outcome);
}
