// Runs the renderer executable as a user does, in a scratch folder of its own, and reports how it
// ended and what it wrote on standard error.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

struct RendererRun {
    bool exited = false;  // false: it died on a signal
    int exitCode = -1;
    int signal = 0;         // the signal it died on
    bool timedOut = false;  // it was still running at its time limit, and was killed
    std::string errors;     // standard error
    std::string output;     // standard output
};

// A folder that lives as long as the object.
class ScratchFolder {
   public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-render-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }

   private:
    std::filesystem::path path_;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The renderer started with `arguments` (after --quiet, unless `quiet` is false), standard output
// and error into the scratch folder, in the folder `workIn` (empty: this process's); its process
// id.
inline pid_t startRenderer(const ScratchFolder& scratch, const std::vector<std::string>& arguments,
                           bool quiet = true, const std::string& workIn = {}) {
    std::vector<std::string> words = {VANTREL_RENDER_PATH};
    if (quiet) words.push_back("--quiet");
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const std::string errorFile = scratch.file("stderr.txt");
    const std::string outputFile = scratch.file("stdout.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workIn.empty()) posix_spawn_file_actions_addchdir_np(&actions, workIn.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for a renderer started by startRenderer(), killing it at `timeoutSeconds` (0: none).
inline RendererRun finishRenderer(const ScratchFolder& scratch, pid_t pid,
                                  double timeoutSeconds = 0.0) {
    RendererRun run;
    if (pid < 0) {
        run.errors = "could not start " + std::string(VANTREL_RENDER_PATH);
        return run;
    }
    int status = 0;
    for (double waited = 0.0;; waited += 0.05) {
        if (waitpid(pid, &status, timeoutSeconds > 0.0 ? WNOHANG : 0) == pid) break;
        if (waited > timeoutSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        usleep(50000);
    }
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.errors = readText(scratch.file("stderr.txt"));
    run.output = readText(scratch.file("stdout.txt"));
    return run;
}

// Runs the renderer with `arguments` (after --quiet, unless `quiet` is false), standard output and
// error into the scratch folder.
inline RendererRun runRenderer(const ScratchFolder& scratch,
                               const std::vector<std::string>& arguments, bool quiet = true) {
    return finishRenderer(scratch, startRenderer(scratch, arguments, quiet));
}

// A bake of `mesh` at `resolution` texels square, 16 samples per texel, into out/thick.exr and
// out/thick.png of the scratch folder, with `more` options after those.
inline RendererRun runBake(const ScratchFolder& scratch, const std::string& mesh, int resolution,
                           const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"bake",
                                          "--mesh",
                                          mesh,
                                          "--resolution",
                                          std::to_string(resolution),
                                          "--samples",
                                          "16",
                                          "--exr",
                                          scratch.file("out/thick.exr"),
                                          "--png",
                                          scratch.file("out/thick.png")};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runRenderer(scratch, arguments);
}
