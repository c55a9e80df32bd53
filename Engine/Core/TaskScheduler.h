#pragma once
// Runs the step sequences of one world: each is owned by a behaviour, resumed when what it
// waits for is ready, and destroyed (never resumed) when stopped.
#include <cstdint>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Task.h"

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
};

}  // namespace zuv
