#pragma once
// Components attach to a `GameObject`; behaviours are components with life-cycle steps.
#include <string>
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/Core/Task.h"

namespace zuv {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    template <class T>
    T* GetComponent() const;

private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
};

/// Identifies a running sequence for `StopCoroutine`.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Starts a step sequence on this behaviour; it runs at once until its first wait.
    Coroutine StartCoroutine(Task task);
    void StopCoroutine(Coroutine c);
    void StopAllCoroutines();

    // Life-cycle steps, called by the world.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
};

}  // namespace zuv
