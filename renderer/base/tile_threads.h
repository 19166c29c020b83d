// How an image's tiles (a frame's pixels, a bake's texels) are shared out among render threads:
// each thread takes the next tile not yet taken until none is left.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/progress_bar.h"
#include "base/request_error.h"

// One tile of an image: its place in the grid of tiles and its pixels, [x0, x1) x [y0, y1).
struct ImageTile {
    int column, row;
    int x0, y0, x1, y1;
};

// How one image is cut into tiles and worked.
struct TileRun {
    int width = 0, height = 0;
    int tileSize = 32;
    int threads = 1;
    bool progress = false;           // a progress bar on standard error
    const char* what = "rendering";  // names the work on the progress bar
    // Set by the caller to stop the run: no thread starts another tile, and runTiles throws
    // RunStopped once the tiles begun are done.
    const std::atomic<bool>* stop = nullptr;
    // Called after every tile, from the thread that worked it.
    std::function<void()> tileDone;

    int columns() const { return (width + tileSize - 1) / tileSize; }
    int tileCount() const { return columns() * ((height + tileSize - 1) / tileSize); }
};

// Cuts the image into tiles of `tileSize` square (smaller at the right and bottom edges) and
// works them on the run's threads, the calling one among them. Each thread first makes its own
// working state with `makeState()`, then calls `work(state, tile)` for every tile it takes. An
// exception in any thread stops the others after their current tile and is thrown again here;
// a run stopped by its caller before every tile was done throws RunStopped.
template <class MakeState, class Work>
void runTiles(const TileRun& run, MakeState makeState, Work work) {
    const int columns = run.columns();
    const int count = run.tileCount();
    ProgressBar bar(std::size_t(count), run.progress, run.what);
    std::atomic<int> next{0}, finished{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto stopped = [&] { return run.stop != nullptr && run.stop->load(); };
    const auto work1 = [&] {
        try {
            auto state = makeState();
            for (int t = next++; t < count && !stopped(); t = next++) {
                const int column = t % columns, row = t / columns;
                const int x0 = column * run.tileSize, y0 = row * run.tileSize;
                work(state, ImageTile{column, row, x0, y0, std::min(x0 + run.tileSize, run.width),
                                      std::min(y0 + run.tileSize, run.height)});
                ++finished;
                bar.advance();
                if (run.tileDone) run.tileDone();
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = count;  // the other threads stop after their current tile
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < run.threads; ++i) pool.emplace_back(work1);
    work1();
    for (std::thread& t : pool) t.join();
    bar.finish();
    if (failure) std::rethrow_exception(failure);
    if (finished < count) throw RunStopped();
}
