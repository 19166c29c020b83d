// How a frame's or a bake's tiles are shared out among render threads: each thread takes the next
// tile not yet taken until none is left.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "progress_bar.h"

// Runs tiles 0 to `count` - 1 on `threads` threads, the calling one among them. Each thread first
// makes its own working state with `makeState()`, then calls `tile(state, index)` for every tile it
// takes; the progress bar advances a step per tile and is finished at the end. An exception in any
// thread stops the others after their current tile and is thrown again here.
template <class MakeState, class Tile>
void runTiles(int count, int threads, ProgressBar& progress, MakeState makeState, Tile tile) {
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        try {
            auto state = makeState();
            for (int t = next++; t < count; t = next++) {
                tile(state, t);
                progress.advance();
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = count;  // the other threads stop after their current tile
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    progress.finish();
    if (failure) std::rethrow_exception(failure);
}
