// A bound for tests that hand a FIFO to code that must never block on it.
// Opening a FIFO without O_NONBLOCK waits for the other end; a fault there
// would hang the test until the CTest timeout. While a FifoGuard lives, a
// thread waits a short while and then opens the other end itself (read
// and write at once, which never blocks), so the blocked open returns and
// the test goes on to fail with `Blocked()` instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace morvelin::testing {

class FifoGuard {
public:
    explicit FifoGuard(std::string path,
                       std::chrono::milliseconds bound = std::chrono::milliseconds(2000))
        : m_Path(std::move(path)), m_Thread([this, bound] { Watch(bound); }) {}
    ~FifoGuard() { Release(); }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Whether the bound passed and the guard had to open the other end.
    bool Blocked() {
        Release();
        return m_Blocked;
    }

private:
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable()) m_Thread.join();
    }
    void Watch(std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Wake.wait_for(lock, bound, [this] { return m_Done; })) return;
        m_Blocked = true;
        // A blocked reader or writer wakes when the other end is opened,
        // even if it is closed again before it runs.
        const int fd = ::open(m_Path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }

    std::string m_Path;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Done = false;
    std::atomic<bool> m_Blocked{false};
    std::thread m_Thread;
};

}  // namespace morvelin::testing
