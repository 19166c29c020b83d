/*
 * Draws a text bar on standard error for work counted from many threads: advance and finish take
 * one mutex, and draw, called only under it, records the percentage it showed, so advance redraws
 * only when the figure changes and falls on a multiple of the step.
 */
#include "base/progress_bar.h"

#include <unistd.h>

#include <cstdio>

ProgressBar::ProgressBar(std::size_t total, bool enabled, const char* what)
    : total_(total),
      enabled_(enabled),
      what_(what),
      step_(isatty(STDERR_FILENO) ? 1 : 10),
      start_(std::chrono::steady_clock::now()) {}

void ProgressBar::advance() {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    ++done_;
    const std::size_t percent = total_ ? done_ * 100 / total_ : 100;
    // With a step of 10 and 3 units, 33 and 66 are skipped and only 100 is drawn.
    if (percent != shownPercent_ && percent % step_ == 0) draw(percent);
}

void ProgressBar::finish() {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    if (shownPercent_ != 100) draw(100);
    std::fputc('\n', stderr);
}

void ProgressBar::draw(std::size_t percent) {
    constexpr std::size_t kWidth = 40;
    char bar[kWidth + 1];
    const std::size_t filled = percent * kWidth / 100;
    for (std::size_t i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // The rest at the pace so far; unknown until something is done.
    if (done_ > 0 && total_ > 0) {
        // Remaining time at the pace so far: 25 of 100 units done in 10 s leaves 30 s.
        const double left = elapsed * double(total_ - done_) / double(done_);
        std::fprintf(stderr, "\r%s [%s] %3zu%%  %.1f s elapsed, %.1f s left  ", what_, bar, percent,
                     elapsed, left);
    } else {
        std::fprintf(stderr, "\r%s [%s] %3zu%%  %.1f s elapsed", what_, bar, percent, elapsed);
    }
    std::fflush(stderr);
    shownPercent_ = percent;
}
