#include "Engine/Platform/SocketWaker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "Engine/Core/Log.h"

namespace zuv {

SocketWaker::SocketWaker(std::function<void()> onReady) : onReady_(std::move(onReady)) {
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd_ < 0) Log::Error(std::string("Cannot watch sockets between frames: ") + std::strerror(errno));
}

SocketWaker::~SocketWaker() {
    {
        std::unique_lock lock(mutex_);
        quit_ = true;
        if (polling_) {
            const uint64_t one = 1;
            (void)!::write(stopFd_, &one, sizeof one);
        }
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (stopFd_ >= 0) ::close(stopFd_);
}

void SocketWaker::Arm(std::span<const WatchedSocket> sockets) {
    if (stopFd_ < 0 || sockets.empty()) return;
    {
        std::unique_lock lock(mutex_);
        fds_.clear();
        fds_.push_back({stopFd_, POLLIN, 0});
        for (const WatchedSocket& s : sockets)
            if (s.fd >= 0) fds_.push_back({s.fd, static_cast<short>(s.write ? POLLOUT : POLLIN), 0});
        armed_ = fds_.size() > 1;
        ready_ = false;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    changed_.notify_all();
}

bool SocketWaker::Disarm() {
    std::unique_lock lock(mutex_);
    armed_ = false;
    if (polling_) {
        const uint64_t one = 1;
        (void)!::write(stopFd_, &one, sizeof one);
        changed_.wait(lock, [this] { return !polling_; });
    }
    const bool ready = ready_;
    ready_ = false;
    return ready;
}

uint64_t SocketWaker::wakes() const {
    std::unique_lock lock(mutex_);
    return wakes_;
}

void SocketWaker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || armed_; });
        if (quit_) return;
        polling_ = true;
        std::vector<pollfd> fds = fds_;
        lock.unlock();
        int n;
        do {
            n = ::poll(fds.data(), fds.size(), -1);
        } while (n < 0 && errno == EINTR);
        bool ready = false;
        for (size_t i = 1; n > 0 && i < fds.size(); ++i) ready = ready || fds[i].revents != 0;
        if (ready && onReady_) onReady_();
        lock.lock();
        // A stop written while this poll ran is taken back before the next one.
        uint64_t drained = 0;
        (void)!::read(stopFd_, &drained, sizeof drained);
        if (ready) {
            ready_ = true;
            ++wakes_;
        }
        // Once ready (or stopped) the sockets wait for the next frame's `Arm`.
        armed_ = false;
        polling_ = false;
        changed_.notify_all();
    }
}

}  // namespace zuv
