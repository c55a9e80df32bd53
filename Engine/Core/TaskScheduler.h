#pragma once
// Runs the step sequences of one world: each is owned by a behaviour, resumed when what it
// waits for is ready, and destroyed (never resumed) when stopped.
#include <cstdint>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Task.h"
#include "Engine/Core/Time.h"

namespace zuv {

class TaskScheduler {
public:
    ~TaskScheduler();

    Coroutine Start(Behaviour* owner, Task task);
    void Stop(Coroutine c);
    void StopAll(const Behaviour* owner);
    void StopEverything();
    /// Resumes every sequence whose wait is ready; `endOfFrame` selects the end-of-frame waits.
    void Poll(bool endOfFrame);
    /// Running sequences of `owner` (all when nullptr).
    size_t Count(const Behaviour* owner = nullptr) const;
    /// Real seconds until the first waiting sequence may resume (`kNoDeadline` when none can by itself).
    double SecondsUntilDue(const Clock& clock) const;
    /// Sequences started or resumed so far; a change means something ran.
    uint64_t resumed() const { return resumed_; }

private:
    struct Entry {
        uint64_t id = 0;
        const Behaviour* owner = nullptr;
        Task::Handle root{};
        bool resuming = false;
        bool stopped = false;
    };
    void Resume(size_t index, Task::Handle leaf);
    void Kill(Entry& e);
    void Compact();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int pollDepth_ = 0;
    bool dirty_ = false;
    uint64_t resumed_ = 0;
};

}  // namespace zuv
