#pragma once
// The client's paced frame loop on a virtual clock, for tests of what a still world waits for:
// sleeps move the clock at once, input scheduled for a moment ends a wait there, and a wait
// with nothing due ends at the run's limit (as the client's would at its next event). A
// watched socket that is ready when a wait begins ends it at once: the network is instant on
// this clock, so a test lets real traffic arrive first (`WaitUntilASocketIsReady`).
//
//   PacedRun run(world);  run.clock().At(3.3, [] { Input::PointerDown({10, 10}); });
//   const int frames = run.For(5.0);
#include <poll.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Engine/Core/FramePacer.h"
#include "Engine/Core/World.h"

namespace zuv::test {

class VirtualFrameClock final : public FrameClock {
public:
    double Now() override { return now_; }
    void Sleep(double seconds) override { Advance(seconds, false); }
    bool WaitForInput(double seconds, std::span<const WatchedSocket> sockets) override {
        if (AnyReady(sockets, 0)) {
            ++socketWakes;
            return true;
        }
        return Advance(seconds, true);
    }

    /// Blocks in real time, up to `milliseconds`, until one of `sockets` is ready.
    static bool AnyReady(std::span<const WatchedSocket> sockets, int milliseconds) {
        std::vector<pollfd> fds;
        for (const WatchedSocket& s : sockets) fds.push_back({s.fd, static_cast<short>(s.write ? POLLOUT : POLLIN), 0});
        return !fds.empty() && ::poll(fds.data(), fds.size(), milliseconds) > 0;
    }

    /// Feeds input at `at` seconds; a wait for input in progress ends there.
    void At(double at, std::function<void()> feed) {
        inputs_.push_back({at, std::move(feed)});
        std::stable_sort(inputs_.begin(), inputs_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    /// No wait goes past this moment.
    double limit = kNoDeadline;
    /// Waits a ready socket ended.
    int socketWakes = 0;

private:
    bool Advance(double seconds, bool endOnInput) {
        const double until = std::min(now_ + seconds, limit);
        while (!inputs_.empty() && inputs_.front().first <= until) {
            now_ = std::max(now_, inputs_.front().first);
            auto feed = std::move(inputs_.front().second);
            inputs_.erase(inputs_.begin());
            feed();
            if (endOnInput) return true;
        }
        now_ = until;
        return now_ >= limit;
    }
    double now_ = 0;
    std::vector<std::pair<double, std::function<void()>>> inputs_;
};

class PacedRun {
public:
    explicit PacedRun(World& world, double framePeriod = FramePacer::kFramePeriod)
        : world_(world), pacer_(clock_, framePeriod) {}

    /// Steps frames as the client's loop does until `seconds` more have passed; the frames stepped.
    int For(double seconds) {
        clock_.limit = clock_.Now() + seconds;
        int frames = 0;
        while (clock_.Now() < clock_.limit) {
            world_.Step(pacer_.WaitForNextFrame(world_));
            ++frames;
        }
        return frames;
    }
    VirtualFrameClock& clock() { return clock_; }
    /// How often the pacer's sleeps ended.
    uint64_t wakeups() const { return pacer_.wakeups(); }

    /// Blocks in real time, up to `milliseconds`, until a socket the world watches is ready
    /// (a server's answer arrived); false when none is or none is watched.
    bool WaitUntilASocketIsReady(int milliseconds) {
        std::vector<WatchedSocket> sockets;
        world_.WatchedSockets(sockets);
        return VirtualFrameClock::AnyReady(sockets, milliseconds);
    }

private:
    World& world_;
    VirtualFrameClock clock_;
    FramePacer pacer_;
};

}  // namespace zuv::test
