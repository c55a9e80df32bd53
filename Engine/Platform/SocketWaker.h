#pragma once
// Lets the frame loop sleep in the platform's event wait while sockets are open: a thread of
// its own polls the sockets the world watches and, when one becomes ready, calls `onReady`
// (which posts an event that ends the wait). It only looks at the sockets between `Arm` and
// `Disarm`, so the frame that follows may close or reuse them freely.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <poll.h>

#include "Engine/Core/EngineSystem.h"

namespace zuv {

class SocketWaker {
public:
    /// `onReady` runs on the waker's thread, at most once per `Arm`.
    explicit SocketWaker(std::function<void()> onReady);
    ~SocketWaker();
    SocketWaker(const SocketWaker&) = delete;
    SocketWaker& operator=(const SocketWaker&) = delete;

    /// Starts watching `sockets` (the thread starts on first use).
    void Arm(std::span<const WatchedSocket> sockets);
    /// Stops watching and returns once the thread no longer polls any of the sockets; true when
    /// one of them was found ready.
    bool Disarm();

    /// How many times a socket was found ready (for tests).
    uint64_t wakes() const;

private:
    void Run();

    std::function<void()> onReady_;
    int stopFd_ = -1;  // an eventfd: written to end a poll in progress
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<pollfd> fds_;  // the eventfd first, then the sockets
    bool armed_ = false;
    bool polling_ = false;
    bool ready_ = false;
    bool quit_ = false;
    uint64_t wakes_ = 0;
    std::thread thread_;
};

}  // namespace zuv
