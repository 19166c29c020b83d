// A request the renderer cannot carry out as asked: an unknown parameter, result or channel, a
// value of the wrong type, an output no writer takes. Front ends report it as input that cannot be
// used (the command line: exit code 1; Python: ValueError).
#pragma once

#include <stdexcept>

struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A run stopped before it was done because its caller asked it to (a signal, Ctrl-C in Python).
struct RunStopped : std::runtime_error {
    RunStopped() : std::runtime_error("stopped before it was done") {}
};
