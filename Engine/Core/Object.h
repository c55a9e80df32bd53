#pragma once
// The root of everything that lives in a scene, and `Ref<T>`: a generation-checked
// weak handle that reads as absent once its target has been destroyed.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace zuv {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleSlot() const { return slot_; }
    uint32_t HandleGeneration() const { return generation_; }

private:
    uint32_t slot_;
    uint32_t generation_;
};

namespace detail {
/// Whether the object that held this slot at this generation is still alive.
bool HandleAlive(uint32_t slot, uint32_t generation);
}  // namespace detail

/// Thrown when code dereferences a handle whose target is gone; the frame loop catches it.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            ptr_ = p;
            slot_ = p->HandleSlot();
            generation_ = p->HandleGeneration();
        }
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The target, or nullptr once it has been destroyed.
    T* Get() const { return (ptr_ && detail::HandleAlive(slot_, generation_)) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p) throw MissingReferenceError("reference to a destroyed or missing object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace zuv
