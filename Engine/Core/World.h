#pragma once
// The engine context: the clock, the scenes and their objects, the behaviours' frame loop,
// step sequences, per-world services and the systems that hook into each frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/SceneBuild.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/TaskScheduler.h"
#include "Engine/Core/Time.h"

namespace zuv {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    Clock clock;

    /// One frame of `dt` real seconds.
    void Step(double dt);
    /// After a frame: real seconds until the next frame has anything to do. 0 when something
    /// ran or changed in this frame or moves on its own (a tween, an animation, I/O in flight);
    /// the earliest wait, tween delay or system deadline otherwise; `kNoDeadline` when only
    /// input can change anything. The platform may sleep that long (or until input) unharmed:
    /// every deadline still falls on the first frame at or after its time.
    double SecondsUntilNextFrame() const;
    /// The sockets whose readiness is a reason for the next frame before that deadline.
    void WatchedSockets(std::vector<WatchedSocket>& out) const;
    /// Asks for the next frame at the frame rate: for behaviours that change something on their
    /// own every frame (an animation playing) and for whatever has news for the next frame.
    void RequestFrame() { frameRequested_ = true; }
    /// Loads a scene at once (for start-up and tests), outside any frame.
    void LoadSceneNow(const std::string& name);
    /// Calls OnApplicationQuit on every behaviour.
    void Quit();

    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }
    /// The scene whose builder is running, else the active scene.
    Scene& TargetScene() { return building_ ? *building_ : *active_; }

    /// Every component of type T on loaded objects (active ones unless asked), in scene order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        for (Scene* s : {active_.get(), persistent_.get()})
            s->ForEachRoot([&](GameObject* g) { g->GetComponentsInChildren(out, includeInactive); });
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) {
        for (Scene* s : {active_.get(), persistent_.get()}) {
            T* found = nullptr;
            s->ForEachRoot([&](GameObject* g) {
                if (!found) found = g->GetComponentInChildren<T>(includeInactive);
            });
            if (found) return found;
        }
        return nullptr;
    }
    /// An object by path in the active scene, then in the persistent one.
    GameObject* Find(std::string_view path);

    TaskScheduler& tasks() { return tasks_; }

    /// The world's one T, made on first use. Lookups index a table by a small number given
    /// to each service type on first use, since systems ask for services many times a frame.
    template <class T>
    T& Service() {
        const size_t slot = ServiceSlot<T>();
        if (slot < services_.size() && services_[slot]) return static_cast<T&>(*services_[slot]);
        auto owned = std::make_unique<T>();  // its constructor may make other services
        T& ref = *owned;
        if (slot >= services_.size()) services_.resize(slot + 1);
        services_[slot] = std::move(owned);
        serviceOrder_.push_back(slot);
        return ref;
    }
    template <class T>
    T* FindService() {
        const size_t slot = ServiceSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot].get()) : nullptr;
    }

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Internal: called by GameObject and Behaviour.
    void OnComponentAttached(Component* c);
    void OnActivated(Behaviour* b);
    void OnDeactivated(Behaviour* b);
    void RequestDestroy(Object* o);
    void MarkPersistent(GameObject* g);
    std::shared_ptr<AsyncOperation> RequestLoad(const std::string& name, bool immediate);
    bool building() const { return buildDepth_ > 0; }
    size_t behaviourCount() const { return behaviours_.size(); }

private:
    friend class SceneBuild;
    void BeginBuild();
    void EndBuild();
    void CallSafely(Behaviour* b, void (Behaviour::*fn)(), const char* what);
    void DestroyNow(GameObject* g);
    void DestroyComponentNow(Component* c);
    void TearDown(GameObject* g);
    void FlushPendingAwake();
    void ProcessDestroys();
    void ProcessLoads();
    void ActivateScene(const std::string& name);
    void CompactBehaviours();
    void SortSystems();

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    Scene* building_ = nullptr;
    int buildDepth_ = 0;
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<Behaviour*> behaviours_;
    bool behavioursDirty_ = false;
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<Ref<Object>> destroyBatch_;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
    std::vector<EngineSystem*> systems_;
    bool systemsDirty_ = false;
    TaskScheduler tasks_;
    static size_t NextServiceSlot();
    template <class T>
    static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    std::vector<std::unique_ptr<WorldService>> services_;  // by slot
    std::vector<size_t> serviceOrder_;                      // slots in order of creation
    World* previous_ = nullptr;
    bool frameRequested_ = false;  // the next frame is wanted
    bool activeFrame_ = false;     // the last frame ran something
};

}  // namespace zuv
