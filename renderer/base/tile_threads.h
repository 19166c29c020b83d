// How an image's tiles (a frame's pixels, a bake's texels) are shared out among render threads:
// each thread takes the next tile not yet taken until none is left.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "base/progress_bar.h"

// One tile of an image: its place in the grid of tiles and its pixels, [x0, x1) x [y0, y1).
struct ImageTile {
    int column, row;
    int x0, y0, x1, y1;
};

// Cuts a `width` x `height` image into tiles of `tileSize` square (smaller at the right and bottom
// edges) and works them on `threads` threads, the calling one among them. Each thread first makes
// its own working state with `makeState()`, then calls `work(state, tile)` for every tile it
// takes; a progress bar naming `what` advances a step per tile when `progress` is set. An
// exception in any thread stops the others after their current tile and is thrown again here.
template <class MakeState, class Work>
void runTiles(int width, int height, int tileSize, int threads, bool progress, const char* what,
              MakeState makeState, Work work) {
    const int columns = (width + tileSize - 1) / tileSize;
    const int count = columns * ((height + tileSize - 1) / tileSize);
    ProgressBar bar(std::size_t(count), progress, what);
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&] {
        try {
            auto state = makeState();
            for (int t = next++; t < count; t = next++) {
                const int column = t % columns, row = t / columns;
                const int x0 = column * tileSize, y0 = row * tileSize;
                work(state, ImageTile{column, row, x0, y0, std::min(x0 + tileSize, width),
                                      std::min(y0 + tileSize, height)});
                bar.advance();
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = count;  // the other threads stop after their current tile
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
    bar.finish();
    if (failure) std::rethrow_exception(failure);
}
