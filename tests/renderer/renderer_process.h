// Runs the renderer executable as a user does, in a scratch folder of its own, and reports how it
// ended and what it wrote on standard error.
#pragma once

#include <fcntl.h>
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
    std::string errors;  // standard error
    std::string output;  // standard output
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

// Runs the renderer with `arguments` (after --quiet, unless `quiet` is false), standard output and
// error into the scratch folder.
inline RendererRun runRenderer(const ScratchFolder& scratch,
                               const std::vector<std::string>& arguments, bool quiet = true) {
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
    pid_t pid = 0;
    RendererRun run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.errors = "could not start " + words[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.errors = readText(errorFile);
    run.output = readText(outputFile);
    return run;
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
