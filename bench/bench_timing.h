// What the benchmarks that time whole runs share: a stopwatch and the JSON form of its readings.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// The seconds `work()` takes.
template <class Work>
double seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A JSON array of the values.
inline std::string list(const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    return "[" + text + "]";
}
