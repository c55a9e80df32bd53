/*
 * Runs the engine's world: the frame loop, the callbacks of behaviours, and the making and removal
 * of scenes and objects. Step drives a frame in a fixed order and leaves queued destructions and
 * scene loads to its end, so that objects don't vanish under the loops through the queue. Wake-ups
 * go through OnActivated, either at once or when the outermost build scope closes. Lists that
 * callbacks may change during a loop get null entries instead of erasures and are compacted later.
 * The static façades at the top forward to the current world.
 */
#include "Engine/Core/World.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"

namespace zuv {
namespace {
// Worlds nest like a stack: the constructor saves the old value in `previous_` and the destructor
// puts it back, so they must be destroyed in reverse order of their making.
World* g_current = nullptr;

// The map is made on first call, so scenes can be registered from static initialisers in other
// files, whatever order those run in.
std::map<std::string, SceneRegistry::Builder>& Registry() {
    static std::map<std::string, SceneRegistry::Builder> r;
    return r;
}
}  // namespace

// ---- Registry, SceneManager, Time façades ----

void SceneRegistry::Register(const std::string& name, Builder builder) { Registry()[name] = std::move(builder); }
void SceneRegistry::Unregister(const std::string& name) { Registry().erase(name); }
bool SceneRegistry::Has(const std::string& name) { return Registry().count(name) > 0; }
// The pointer leads into the map: it holds until that name is unregistered, and registering the
// name again replaces the builder behind it.
const SceneRegistry::Builder* SceneRegistry::Find(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

// Only queues the load; the switch comes in ProcessLoads at the end of a Step, so code after this
// call still runs in the old scene.
void SceneManager::LoadScene(const std::string& name) { World::Current().RequestLoad(name, true); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return World::Current().RequestLoad(name, false);
}
Scene& SceneManager::GetActiveScene() { return World::Current().ActiveScene(); }
std::string SceneManager::ActiveSceneName() { return World::Current().ActiveScene().name(); }

double Time::time() { return World::Current().clock.time; }
double Time::unscaledTime() { return World::Current().clock.unscaledTime; }
double Time::deltaTime() { return World::Current().clock.deltaTime; }
double Time::unscaledDeltaTime() { return World::Current().clock.unscaledDeltaTime; }
double Time::timeScale() { return World::Current().clock.timeScale; }
void Time::SetTimeScale(double scale) { World::Current().clock.timeScale = scale < 0 ? 0 : scale; }
uint64_t Time::frameCount() { return World::Current().clock.frameCount; }

// ---- Component / Behaviour ----

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }

Behaviour::~Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

// On an inactive object or before Awake only the flag changes, and OnActivated reads it later.
// `enabledCalled_` keeps OnEnable and OnDisable in pairs, and is set before the callback so that a
// nested call can't repeat it.
void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject() || !gameObject()->activeInHierarchy() || !awoken_) return;
    World& w = World::Current();
    w.RequestFrame();  // its Start or its absence shows in the next frame
    if (value && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!value && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

Coroutine Behaviour::StartCoroutine(Task task) {
    if (!gameObject() || !gameObject()->activeInHierarchy() || destroyed_) {
        Log::Warning("Coroutine couldn't be started because the the game object '" + name() + "' is inactive!");
        return {};
    }
    return World::Current().tasks().Start(this, std::move(task));
}

void Behaviour::StopCoroutine(Coroutine c) { World::Current().tasks().Stop(c); }
void Behaviour::StopAllCoroutines() { World::Current().tasks().StopAll(this); }

// ---- World ----

World::World() : active_(std::make_unique<Scene>("")), persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // Coroutines stop before the objects they may use go away; the second stop below catches those
    // started by the teardown callbacks. `g_current` is restored last, so World::Current() still
    // gives this world to callbacks and service destructors.
    tasks_.StopEverything();
    // Tear every object down with its callbacks, then the services.
    for (Scene* s : {active_.get(), persistent_.get()})
        while (s->rootCount() > 0) DestroyNow(s->GetRoot(s->rootCount() - 1));
    tasks_.StopEverything();
    // Services go in the reverse order of their making; one made while others go is next.
    while (!serviceOrder_.empty()) {
        const size_t slot = serviceOrder_.back();
        serviceOrder_.pop_back();
        // Taken out of its slot first, so the slot is already empty while the service's destructor
        // runs.
        std::unique_ptr<WorldService> doomed = std::move(services_[slot]);
        doomed.reset();
    }
    services_.clear();
    g_current = previous_;
}

// One counter serves all worlds, so a number is never handed out twice.
size_t World::NextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no engine world exists");
    return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

// The active scene wins when both scenes hold the path.
GameObject* World::Find(std::string_view path) {
    if (GameObject* g = active_->Find(path)) return g;
    return persistent_->Find(path);
}

// A system added during a frame sits at the end of the list, out of order, until SortSystems runs
// in the next Step.
void World::AddSystem(EngineSystem* system) {
    systems_.push_back(system);
    systemsDirty_ = true;
}

// Leaves a null instead of erasing, because Step may be walking the list by index and an erasure
// would make it skip a system. SortSystems drops the nulls.
void World::RemoveSystem(EngineSystem* system) {
    std::replace(systems_.begin(), systems_.end(), system, static_cast<EngineSystem*>(nullptr));
}

void World::SortSystems() {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
    if (!systemsDirty_) return;
    systemsDirty_ = false;
    // Stable, so systems of equal order run in the order they were added.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}

// A throwing callback is logged and not retried, as callers set their flags before calling. Only
// exceptions derived from std::exception stop here; others pass to the caller.
void World::CallSafely(Behaviour* b, void (Behaviour::*fn)(), const char* what) {
    try {
        (b->*fn)();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + b->name() + "." + what + ": " + e.what());
    }
}

void World::BeginBuild() { ++buildDepth_; }

// Scopes nest, and only the outermost one wakes what was made.
void World::EndBuild() {
    if (--buildDepth_ == 0) FlushPendingAwake();
}

SceneBuild::SceneBuild() : SceneBuild(World::Current()) {}

SceneBuild::SceneBuild(World& world, Scene* scene) : world_(world), scene_(scene), previousScene_(world.building_) {
    if (scene_) world_.building_ = scene_;
    world_.BeginBuild();
}

// The outer scene is put back before EndBuild, so Awake callbacks run with `building_` already
// restored.
SceneBuild::~SceneBuild() {
    if (scene_) world_.building_ = previousScene_;
    world_.EndBuild();
}

void World::FlushPendingAwake() {
    // Awake (and OnEnable) for everything made in the scope, in creation order.
    std::vector<Ref<Component>> pending;
    // Swapped into a local list because an Awake may open a build scope of its own and fill
    // `pendingAwake_` again during this loop.
    pending.swap(pendingAwake_);
    for (auto& r : pending) {
        auto* b = dynamic_cast<Behaviour*>(r.Get());
        // A behaviour on an inactive object isn't woken here, and it has left the pending list;
        // its Awake waits for a later OnActivated.
        if (b && b->gameObject()->activeInHierarchy()) OnActivated(b);
    }
}

void World::OnComponentAttached(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b) return;
    // Listed from the moment it is attached, even before Awake, so loops over `behaviours_` must
    // check its flags.
    behaviours_.push_back(b);
    if (buildDepth_ > 0) {
        pendingAwake_.emplace_back(c);
        return;
    }
    if (b->gameObject()->activeInHierarchy()) OnActivated(b);
}

// Awake comes once in a lifetime, OnEnable once per activation. Both flags are set before their
// callbacks, so re-entry doesn't call them twice.
void World::OnActivated(Behaviour* b) {
    if (buildDepth_ > 0 && !b->awoken_) return;  // woken when the build scope ends
    if (b->destroyed_) return;
    frameRequested_ = true;  // its Start comes in the next frame
    if (!b->awoken_) {
        b->awoken_ = true;
        CallSafely(b, &Behaviour::Awake, "Awake");
    }
    // Checked after Awake, which may have disabled the behaviour, deactivated its object or asked
    // for its destruction.
    if (b->enabled_ && !b->enabledCalled_ && b->gameObject()->activeInHierarchy() && !b->gameObject()->isDestroying()) {
        b->enabledCalled_ = true;
        CallSafely(b, &Behaviour::OnEnable, "OnEnable");
    }
}

// Coroutines are stopped for good, not paused. `awoken_` stays set, so a later activation brings
// OnEnable without a second Awake.
void World::OnDeactivated(Behaviour* b) {
    tasks_.StopAll(b);
    if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        CallSafely(b, &Behaviour::OnDisable, "OnDisable");
    }
}

// A game object is queued once, guarded by `destroying_`. A component can be queued twice;
// ProcessDestroys skips references that have become null.
void World::RequestDestroy(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        if (g->destroying_) return;
        g->destroying_ = true;
    }
    pendingDestroy_.emplace_back(o);
}

void World::MarkPersistent(GameObject* g) {
    if (g->parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + g->name);
        return;
    }
    if (g->scene_ == persistent_.get()) return;
    // Ownership moves from the old scene to the persistent one, whose roots ActivateScene leaves
    // alone, so the object outlives scene loads.
    std::unique_ptr<GameObject> owned = g->DetachFromOwner();
    g->SetSceneRecursive(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
}

// A parent gets OnDisable before its children are torn down and OnDestroy after them, so children
// can still rely on it in their own OnDestroy.
void World::TearDown(GameObject* g) {
    // OnDisable for the active ones, then OnDestroy for every woken behaviour of the subtree.
    for (auto& c : g->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            tasks_.StopAll(b);
            if (b->enabledCalled_) {
                b->enabledCalled_ = false;
                CallSafely(b, &Behaviour::OnDisable, "OnDisable");
            }
        }
    for (size_t i = 0; i < g->children_.size(); ++i) TearDown(g->children_[i].get());
    for (auto& c : g->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            // Stopped again, since OnDisable or a child's callbacks may have started coroutines
            // meanwhile.
            tasks_.StopAll(b);
            if (b->awoken_ && !b->destroyed_) CallSafely(b, &Behaviour::OnDestroy, "OnDestroy");
            b->destroyed_ = true;
            auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
            // Nulled in place, as Step may be looping over this list by index; CompactBehaviours
            // removes the gap.
            if (it != behaviours_.end()) *it = nullptr;
            behavioursDirty_ = true;
        }
}

// The flag goes up first, so a destroy request from a callback is ignored. Callbacks run while the
// object is still attached to its owner, and its memory goes last.
void World::DestroyNow(GameObject* g) {
    g->destroying_ = true;
    TearDown(g);
    std::unique_ptr<GameObject> owned = g->DetachFromOwner();
    owned.reset();
}

void World::DestroyComponentNow(Component* c) {
    GameObject* g = c->gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        tasks_.StopAll(b);
        if (b->enabledCalled_) {
            b->enabledCalled_ = false;
            CallSafely(b, &Behaviour::OnDisable, "OnDisable");
        }
        if (b->awoken_ && !b->destroyed_) CallSafely(b, &Behaviour::OnDestroy, "OnDestroy");
        b->destroyed_ = true;
        auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
        if (it != behaviours_.end()) *it = nullptr;
        behavioursDirty_ = true;
    }
    auto& list = g->components_;
    // Searched only now, because the callbacks above may have changed the list.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (it == list.end()) return;
    // Out of the list before it is deleted, so its destructor doesn't find it there. `lookups_` is
    // cleared on both sides, to drop entries added while the destructor runs.
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
    g->lookups_.clear();
    doomed.reset();
    g->lookups_.clear();
}

void World::ProcessDestroys() {
    // The two buffers trade places, so a steady stream of destructions reuses their storage.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<Object>>& batch = destroyBatch_;
        // Callbacks may queue more destructions while the batch is walked. If A's OnDestroy queues
        // B, B lands in the other buffer and goes in the next pass, still in this frame.
        batch.swap(pendingDestroy_);
        for (auto& r : batch) {
            Object* o = r.Get();
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o))
                DestroyNow(g);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
        batch.clear();
    }
}

// An unknown name gives an operation that is already done, so a caller waiting for it doesn't
// hang.
std::shared_ptr<AsyncOperation> World::RequestLoad(const std::string& name, bool immediate) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    op->immediate_ = immediate;
    if (!SceneRegistry::Has(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        op->done_ = true;
        return op;
    }
    loads_.push_back(op);
    return op;
}

void World::ProcessLoads() {
    // Immediate loads and allowed background loads activate in request order, one per frame.
    for (size_t i = 0; i < loads_.size(); ++i) {
        auto op = loads_[i];
        if (!op->loaded_) {
            op->loaded_ = true;
            op->progress_ = 0.9f;
        }
        if (op->immediate_ || op->allowSceneActivation) {
            // Removed before activation, since the callbacks and the builder may add loads; `op`
            // keeps the operation alive.
            loads_.erase(loads_.begin() + static_cast<long>(i));
            ActivateScene(op->scene_);
            op->progress_ = 1.0f;
            op->done_ = true;
            return;
        }
    }
}

// The old scene's objects get their OnDestroy before the new scene exists. If the name has been
// unregistered since the request, the old scene stays.
void World::ActivateScene(const std::string& name) {
    const SceneRegistry::Builder* builder = SceneRegistry::Find(name);
    if (!builder) return;
    while (active_->rootCount() > 0) DestroyNow(active_->GetRoot(active_->rootCount() - 1));
    active_ = std::make_unique<Scene>(name);
    // Closes when the function returns, so Awake runs after the whole scene is built. If the
    // builder throws, the objects made so far stay and are woken.
    SceneBuild build(*this, active_.get());
    try {
        (*builder)();
    } catch (const std::exception& e) {
        Log::Error("Exception while building scene " + name + ": " + e.what());
    }
}

// Switches within the call instead of queueing, so the old scene's objects are gone on return.
void World::LoadSceneNow(const std::string& name) {
    if (!SceneRegistry::Has(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    ActivateScene(name);
}

void World::CompactBehaviours() {
    if (!behavioursDirty_) return;
    behavioursDirty_ = false;
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
}

// One frame: input, PreUpdate, Start, Update, coroutines, PostUpdate, LateUpdate, Render,
// end-of-frame coroutines, EndOfFrame, then destructions and loads. As TweenManager works in
// PostUpdate, LateUpdate sees values already tweened this frame.
void World::Step(double dt) {
    clock.Advance(dt);
    Input::BeginFrame();
    // What this frame runs decides whether the next one may wait; requests made while it runs
    // are for the next frame.
    frameRequested_ = false;
    bool active = Input::frameHadInput() || !pendingDestroy_.empty() || !loads_.empty();
    const uint64_t resumedBefore = tasks_.resumed();
    SortSystems();
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i]) systems_[i]->PreUpdate();

    // First-frame steps for everything awake and active that has not started yet.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->started_ && b->awoken_ && b->isActiveAndEnabled() && !b->gameObject()->isDestroying()) {
            b->started_ = true;
            CallSafely(b, &Behaviour::Start, "Start");
        }
    }
    // Fixed before the loop: behaviours made during Update aren't visited, and get Start in the
    // next frame.
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->isActiveAndEnabled()) CallSafely(b, &Behaviour::Update, "Update");
    }
    tasks_.Poll(false);
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i]) systems_[i]->PostUpdate();
    const size_t m = behaviours_.size();
    for (size_t i = 0; i < m; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->isActiveAndEnabled()) CallSafely(b, &Behaviour::LateUpdate, "LateUpdate");
    }
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i]) systems_[i]->Render();
    tasks_.Poll(true);
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i]) systems_[i]->EndOfFrame();

    // Must be read before ProcessDestroys and ProcessLoads empty the queues, or their work
    // wouldn't count as activity.
    active = active || !pendingDestroy_.empty() || !loads_.empty() || tasks_.resumed() != resumedBefore;
    ProcessDestroys();
    ProcessLoads();
    // Comes last, as destructions and scene loads both leave nulls in the list.
    CompactBehaviours();
    activeFrame_ = active;
}

double World::SecondsUntilNextFrame() const {
    // A frame that ran something gets one more, so whatever reacts a frame later (a behaviour
    // that notices a destroyed object, a tint applied in LateUpdate) has its frame.
    if (activeFrame_ || frameRequested_ || Input::inputWaiting() || !loads_.empty() || !pendingDestroy_.empty())
        return 0;
    double due = tasks_.SecondsUntilDue(clock);
    // Takes the earliest deadline and stops asking once one is due. With tasks due in 2 s and
    // systems in 0.5 and -0.1, `due` goes 2, 0.5, -0.1 and the result is 0.
    for (EngineSystem* s : systems_)
        if (s && due > 0) due = std::min(due, s->SecondsUntilDue(clock));
    return std::max(0.0, due);
}

void World::WatchedSockets(std::vector<WatchedSocket>& out) const {
    for (EngineSystem* s : systems_)
        if (s) s->WatchSockets(out);
}

// Reaches woken behaviours even when disabled or inactive; nothing is torn down here.
void World::Quit() {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]; b && b->awoken_)
            CallSafely(b, &Behaviour::OnApplicationQuit, "OnApplicationQuit");
}

}  // namespace zuv
