#pragma once
// Step sequences: C++20 coroutines started on an owner behaviour. A sequence waits on
// awaitables (seconds in scaled or real time, the next frame, the end of the frame, a
// predicate, or any `WaitCondition`), may await a nested `Task`, and is stopped silently,
// never to resume, when its owner's object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "Engine/Core/Time.h"

namespace zuv {

/// What a suspended sequence waits for; polled once per frame until ready.
class WaitCondition {
public:
    virtual ~WaitCondition() = default;
    virtual bool Ready() = 0;
    /// Real seconds from `clock`'s present until it may become ready: 0 when it must be asked
    /// every frame, `kNoDeadline` when only something outside (a web answer, session traffic)
    /// readies it and that source keeps the frames coming meanwhile.
    virtual double SecondsUntilReady(const Clock& clock) const;
    /// Conditions that resume after the frame has been drawn rather than after Update.
    virtual bool AtEndOfFrame() const { return false; }
};

class Task {
public:
    struct promise_type {
        WaitCondition* wait = nullptr;
        std::coroutine_handle<promise_type> child{};
        std::coroutine_handle<promise_type> parent{};

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().parent;
                if (parent) {
                    parent.promise().child = {};
                    return parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Task() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a Task runs it at once, inside the awaiting sequence, until it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept {
        handle_.promise().parent = awaiting;
        awaiting.promise().child = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

/// Base for awaitables: suspends the sequence until `Ready()` answers true.
template <class Derived>
class Awaitable : public WaitCondition {
public:
    bool await_ready() { return static_cast<Derived*>(this)->ReadyNow(); }
    void await_suspend(Task::Handle h) {
        static_cast<Derived*>(this)->OnSuspend();
        h.promise().wait = this;
    }
    void await_resume() {}
    // Defaults for derived classes.
    bool ReadyNow() { return false; }
    void OnSuspend() {}
};

/// Waits `seconds` of scaled game time (frozen while the time scale is 0).
class WaitForSeconds : public Awaitable<WaitForSeconds> {
public:
    explicit WaitForSeconds(double seconds) : seconds_(seconds) {}
    void OnSuspend();
    bool Ready() override;
    double SecondsUntilReady(const Clock& clock) const override;

private:
    double seconds_;
    double until_ = 0;
};

/// Waits `seconds` of real (unscaled) time.
class WaitForSecondsRealtime : public Awaitable<WaitForSecondsRealtime> {
public:
    explicit WaitForSecondsRealtime(double seconds) : seconds_(seconds) {}
    void OnSuspend();
    bool Ready() override;
    double SecondsUntilReady(const Clock& clock) const override;

private:
    double seconds_;
    double until_ = 0;
};

/// Resumes on the next frame, after its Update.
class NextFrame : public Awaitable<NextFrame> {
public:
    void OnSuspend();
    bool Ready() override;

private:
    uint64_t frame_ = 0;
};

/// Resumes once the current frame has been drawn.
class WaitForEndOfFrame : public Awaitable<WaitForEndOfFrame> {
public:
    bool Ready() override { return true; }
    bool AtEndOfFrame() const override { return true; }
};

/// Resumes on the first frame in which the predicate answers true (checked at once too).
class WaitUntil : public Awaitable<WaitUntil> {
public:
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool ReadyNow() { return predicate_(); }
    bool Ready() override { return predicate_(); }

private:
    std::function<bool()> predicate_;
};

/// Resumes on the first frame in which the predicate answers false.
class WaitWhile : public Awaitable<WaitWhile> {
public:
    explicit WaitWhile(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool ReadyNow() { return !predicate_(); }
    bool Ready() override { return !predicate_(); }

private:
    std::function<bool()> predicate_;
};

}  // namespace zuv
