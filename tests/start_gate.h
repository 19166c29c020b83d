// Holds threads until all have arrived, so that they start together. Written with a mutex and a
// condition variable rather than std::latch or std::barrier: the MinGW build's C++ library waits on
// those through a shared pool of condition variables that can lose a wake-up, and under Wine one
// in a few dozen runs left a thread asleep for good.
#pragma once

#include <condition_variable>
#include <mutex>

class StartGate {
   public:
    explicit StartGate(int threads) : waiting_(threads) {}

    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) {
            allArrived_.notify_all();
            return;
        }
        allArrived_.wait(lock, [&] { return waiting_ == 0; });
    }

   private:
    std::mutex mutex_;
    std::condition_variable allArrived_;
    int waiting_;
};
