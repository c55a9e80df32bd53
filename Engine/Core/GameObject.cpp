/*
 * Keeps the tree of objects: a parent, or the scene for a root, owns each object through a
 * unique_ptr, and parent_ points back up. World-space values are not stored but worked out by
 * walking that chain, so they follow any change of parent at once. The active state is the
 * exception: activeInHierarchy_ is cached on each object, and RefreshActive must carry a change
 * down the subtree and tell the world about the behaviours it meets. Moving an object means taking
 * its unique_ptr out of one list and putting it into another, so raw pointers to it stay valid.
 */
#include "Engine/Core/GameObject.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"

namespace zuv {

// ---- Transform ----

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

// Each ancestor's matrix goes on the left, giving root * ... * parent * local, so a point passes
// through the object's own transform first.
Mat4 Transform::localToWorldMatrix() const {
    Mat4 m = localMatrix();
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) m = p->transform_.localMatrix() * m;
    return m;
}

// localPosition is in the parent's space, so the parent's matrix is applied and the object's own
// rotation and scale play no part.
Vec3 Transform::position() const {
    if (!owner_->parent_) return localPosition;
    return owner_->parent_->transform_.localToWorldMatrix().MultiplyPoint(localPosition);
}

void Transform::SetPosition(Vec3 world) {
    if (!owner_->parent_) {
        localPosition = world;
        return;
    }
    localPosition = owner_->parent_->transform_.worldToLocalMatrix().MultiplyPoint(world);
}

// World angles are the sum per axis along the chain, so a child at z 40 under a parent at z 30
// reads 70. SetEulerAngles subtracts the parent's sum, and the two must keep matching for a
// written value to read back.
Vec3 Transform::eulerAngles() const {
    Vec3 e = localEulerAngles;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) e += p->transform_.localEulerAngles;
    return e;
}

void Transform::SetEulerAngles(Vec3 world) {
    Vec3 parentAngles = owner_->parent_ ? owner_->parent_->transform_.eulerAngles() : Vec3{};
    localEulerAngles = world - parentAngles;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) {
        s.x *= p->transform_.localScale.x;
        s.y *= p->transform_.localScale.y;
        s.z *= p->transform_.localScale.z;
    }
    return s;
}

size_t Transform::childCount() const { return owner_->children_.size(); }

Transform* Transform::GetChild(size_t i) const {
    GameObject* c = owner_->GetChild(i);
    return c ? &c->transform_ : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* g = owner_->Find(path);
    return g ? &g->transform_ : nullptr;
}

// ---- GameObject ----

GameObject::GameObject(std::string n, Scene* scene) : name(std::move(n)), scene_(scene) {}

GameObject::~GameObject() {
    // Children first, then components, so handles of the subtree die together.
    children_.clear();
    // One at a time, front to back, each out of the list (and the lookups) before it dies,
    // so a dying component's destructor never finds itself or one already gone.
    while (!components_.empty()) {
        std::unique_ptr<Component> doomed = std::move(components_.front());
        components_.erase(components_.begin());
        lookups_.clear();
        doomed.reset();
    }
    lookups_.clear();
}

// A child takes its parent's scene and active state; without a parent the object becomes a root of
// the world's target scene. The returned pointer does not own the object, the tree does.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    World& w = World::Current();
    Scene* scene = parent ? parent->scene_ : &w.TargetScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* raw = owned.get();
    if (parent) {
        raw->parent_ = parent;
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        scene->roots_.push_back(std::move(owned));
    }
    return raw;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    lookups_.clear();
    // The world is told last, when the component already knows its object and stands in the list.
    World::Current().OnComponentAttached(raw);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    // If the effective state stays the same, the whole subtree is skipped: switching an object off
    // under an inactive parent changes only activeSelf_.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    World& w = World::Current();
    // Components of this object, then the children in order (a copy: callbacks may reorder).
    for (size_t i = 0; i < components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) {
            if (now)
                w.OnActivated(b);
            else
                w.OnDeactivated(b);
            // The nested call has already carried the newer state through the components and
            // children, so going on here would announce an outdated one.
            if (now != activeInHierarchy_) return;  // a callback toggled us again
        }
    std::vector<Ref<GameObject>> kids;
    kids.reserve(children_.size());
    for (auto& c : children_) kids.emplace_back(c.get());
    // A callback may have destroyed or moved a child since the copy was made, so each is checked
    // again. The current activeInHierarchy_ is passed on, not `now`, as a child's callback may
    // have toggled this object.
    for (auto& k : kids)
        if (GameObject* g = k.Get(); g && g->parent_ == this) g->RefreshActive(activeInHierarchy_);
}

// Finds the owning list through parent_ and scene_, so it must run before either is changed. The
// caller then holds the only owner and has to put it into a list, or the object dies with it.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        SetAsLastSibling();
        return;
    }
    // Without this walk an object put under its own descendant would leave the tree and end up
    // owning itself.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: an object cannot become its own descendant");
            return;
        }
    // These are worked out through the old parent chain, so they must be read before the object is
    // detached.
    const Vec3 worldPos = transform_.position();
    const Vec3 worldEuler = transform_.eulerAngles();
    const Vec3 worldScale = transform_.lossyScale();
    std::unique_ptr<GameObject> owned = DetachFromOwner();
    parent_ = newParent;
    if (newParent) {
        SetSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(owned));
    } else {
        // An object that loses its parent becomes a root of the scene it was already in.
        scene_->roots_.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetEulerAngles(worldEuler);
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        // Dividing by the parent's world scale undoes it: world scale 3 under a parent of 2
        // becomes 1.5 locally. Where the parent's scale is 0 the world value is kept, avoiding a
        // division by zero.
        transform_.localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // Comes last because it can run callbacks, which then see the object in its new place with its
    // final transform.
    RefreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// The index is the place the object has after the move. In A B C D, moving B to 2 first leaves A C
// D and then gives A C B D. The upper clamp of size - 1 is the end of the shortened list, so
// SetAsLastSibling can pass a huge index.
void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const int from = GetSiblingIndex();
    if (from < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    std::unique_ptr<GameObject> owned = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(owned));
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Follows the path one child name at a time and takes the first child that matches, without trying
// a later sibling of the same name if the rest of the path fails. An empty path gives the object
// itself, and inactive objects are found too.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

// ---- Templates and destruction ----

namespace {
GameObject* Build(const Template& t, GameObject* parent, const Vec3* position) {
    if (!t.build) {
        Log::Error("Instantiate: empty template " + t.name);
        return nullptr;
    }
    // Declared before the object is created, so it lasts until the template has been built and
    // placed.
    SceneBuild build;
    GameObject* g = GameObject::Create(t.name, parent);
    t.build(*g);
    // Placing comes after the build step and so overrides the position and angles it set. The zero
    // angles are world angles: under a parent at z 90 the local z becomes -90.
    if (position) {
        g->transform().SetPosition(*position);
        g->transform().SetEulerAngles({0, 0, 0});
    }
    return g;
}
}  // namespace

GameObject* Instantiate(const Template& t, GameObject* parent) { return Build(t, parent, nullptr); }
GameObject* Instantiate(const Template& t, Vec3 position, GameObject* parent) { return Build(t, parent, &position); }

// Only hands the request to the current world, and null is ignored; nothing is deleted in this
// function itself.
void Destroy(Object* object) {
    if (object) World::Current().RequestDestroy(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) World::Current().MarkPersistent(object);
}

// ---- Scene ----

Scene::~Scene() { roots_.clear(); }

// The first name must be a root's. Unlike GameObject::Find at its own level, a root whose subtree
// lacks the rest of the path does not end the search: the next root of that name is tried.
GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& r : roots_)
        if (r->name == head) {
            if (slash == std::string_view::npos) return r.get();
            if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
        }
    return nullptr;
}

}  // namespace zuv
