// A progress bar on standard error with the time since the start and an estimate of the time
// left, redrawn when the shown percentage changes; when standard error is not a terminal, only
// every tenth.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

class ProgressBar {
   public:
    // `what` names the work on the bar: "rendering", "baking".
    ProgressBar(std::size_t total, bool enabled, const char* what = "rendering");
    // Counts one more unit done; safe from any thread.
    void advance();
    // Ends the bar's line.
    void finish();

   private:
    void draw(std::size_t percent);

    std::mutex mutex_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t shownPercent_ = 101;
    bool enabled_;
    const char* what_;
    std::size_t step_;
    std::chrono::steady_clock::time_point start_;
};
