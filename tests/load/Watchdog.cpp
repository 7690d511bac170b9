/*
 * Starts a thread that waits for the destructor's signal and aborts the whole process when it has
 * not come within the given seconds.
 */
#include "load/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(int seconds, std::string what) {
    m_thread = std::thread([this, seconds, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_bDone; })) {
            std::fprintf(stderr, "Watchdog: %s did not finish within %d s (deadlock?)\n",
                         what.c_str(), seconds);
            std::fflush(stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, or the thread could miss the signal between testing the flag and
        // going to sleep.
        m_bDone = true;
    }
    m_cv.notify_all();
    m_thread.join();
}
