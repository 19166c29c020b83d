// Set-up work on a sculpt's millions of triangles shared out among threads: [0, count) cut into
// one contiguous range a thread, so that each can keep its part in order and the parts joined in
// order are the whole in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Calls `work(part, begin, end)` for `parts` consecutive ranges of [0, count), as even as can be,
// each on its own thread (the calling one among them). An exception in any part is thrown again
// here once every part has ended.
template <class Work>
void splitWork(std::size_t count, int parts, Work work) {
    parts = std::max(1, parts);
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&](int part) {
        try {
            work(part, count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (int part = 1; part < parts; ++part) pool.emplace_back(run, part);
    run(0);
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}
