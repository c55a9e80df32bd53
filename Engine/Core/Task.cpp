/*
 * Decides when each suspended step sequence runs again, and destroys its coroutine frame once it
 * ends or is stopped. Start runs a sequence at once up to its first wait; after that Poll walks to
 * the innermost nested task, asks its wait condition and hands that leaf to Resume. Kill can be
 * reached from inside a running sequence, so destruction is put off until it suspends. Compact is
 * called at pollDepth_ zero, which keeps indices into entries_ valid meanwhile.
 */
#include "Engine/Core/Task.h"

#include <algorithm>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/TaskScheduler.h"
#include "Engine/Core/Time.h"

namespace zuv {

// The bare throw rethrows the current exception to learn its type. Nothing is passed on: the task
// goes to its final suspend, so a parent awaiting it continues as if it had finished normally.
void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a step sequence: ") + e.what());
    } catch (...) {
        Log::Error("Exception in a step sequence");
    }
}

double WaitCondition::SecondsUntilReady(const Clock&) const { return 0; }

void WaitForSeconds::OnSuspend() { until_ = Time::time() + seconds_; }
// The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to just under 1.0,
// yet must end a one-second wait.
bool WaitForSeconds::Ready() { return Time::time() + kTimeEpsilon >= until_; }
double WaitForSeconds::SecondsUntilReady(const Clock& clock) const {
    return RealSecondsFor(until_ - clock.time - kTimeEpsilon, clock.timeScale);
}

void WaitForSecondsRealtime::OnSuspend() { until_ = Time::unscaledTime() + seconds_; }
bool WaitForSecondsRealtime::Ready() { return Time::unscaledTime() + kTimeEpsilon >= until_; }
double WaitForSecondsRealtime::SecondsUntilReady(const Clock& clock) const {
    return std::max(0.0, until_ - clock.unscaledTime - kTimeEpsilon);
}

void NextFrame::OnSuspend() { frame_ = Time::frameCount(); }
bool NextFrame::Ready() { return Time::frameCount() > frame_; }

namespace {
Task::Handle LeafOf(Task::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}
}  // namespace

TaskScheduler::~TaskScheduler() { StopEverything(); }

Coroutine TaskScheduler::Start(Behaviour* owner, Task task) {
    Task::Handle h = task.Release();
    if (!h) return {};
    Entry e;
    e.id = nextId_++;
    e.owner = owner;
    e.root = h;
    entries_.push_back(e);
    ++resumed_;
    const uint64_t id = e.id;
    ++pollDepth_;
    Resume(entries_.size() - 1, h);
    --pollDepth_;
    if (pollDepth_ == 0) Compact();
    return Coroutine{id};
}

void TaskScheduler::Resume(size_t index, Task::Handle leaf) {
    // The awaitable may be gone once the sequence moves on, so the pointer to it is dropped first.
    leaf.promise().wait = nullptr;
    entries_[index].resuming = true;
    leaf.resume();
    // The vector may have grown while the sequence ran.
    Entry& e = entries_[index];
    e.resuming = false;
    if (e.stopped || e.root.done()) Kill(e);
}

void TaskScheduler::Kill(Entry& e) {
    e.stopped = true;
    if (e.resuming) return;  // destroyed once it suspends
    if (e.root) {
        Task::Handle h = e.root;
        // Cleared before destroy, since destructors of the sequence's locals may call back into
        // the scheduler; e is not touched afterwards.
        e.root = {};
        h.destroy();
    }
    dirty_ = true;
}

void TaskScheduler::Stop(Coroutine c) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == c.id && !entries_[i].stopped) Kill(entries_[i]);
    if (pollDepth_ == 0) Compact();
}

void TaskScheduler::StopAll(const Behaviour* owner) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].owner == owner && !entries_[i].stopped) Kill(entries_[i]);
    if (pollDepth_ == 0) Compact();
}

void TaskScheduler::StopEverything() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].stopped) Kill(entries_[i]);
    if (pollDepth_ == 0) Compact();
}

void TaskScheduler::Poll(bool endOfFrame) {
    ++pollDepth_;
    // Sequences started during this pass lie beyond n; Start has already run them to their first
    // wait.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].stopped || !entries_[i].root) continue;
        Task::Handle leaf = LeafOf(entries_[i].root);
        WaitCondition* w = leaf.promise().wait;
        const bool atEnd = w && w->AtEndOfFrame();
        if (atEnd != endOfFrame) continue;
        if (w && !w->Ready()) continue;
        ++resumed_;
        Resume(i, leaf);
    }
    --pollDepth_;
    if (pollDepth_ == 0) Compact();
}

double TaskScheduler::SecondsUntilDue(const Clock& clock) const {
    double due = kNoDeadline;
    for (const Entry& e : entries_) {
        if (e.stopped || !e.root) continue;
        const WaitCondition* w = LeafOf(e.root).promise().wait;
        // A two-second scaled wait at time scale 0.5 is due in about four real seconds; a leaf
        // with no condition is due now.
        due = std::min(due, w ? w->SecondsUntilReady(clock) : 0.0);
        if (due <= 0) return 0;
    }
    return due;
}

size_t TaskScheduler::Count(const Behaviour* owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.stopped && e.root && (owner == nullptr || e.owner == owner);
    }));
}

void TaskScheduler::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.stopped && !e.root; }),
                   entries_.end());
}

}  // namespace zuv
