#pragma once
// Game objects: a name, an active flag, a parent with ordered children (sibling order is
// draw order), a transform and components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Transform.h"

namespace zuv {

class Scene;
class World;

class GameObject : public Object {
public:
    ~GameObject() override;

    /// A new active object under `parent`, or a root of the scene being built (else the active scene).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    std::string name;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    /// Moves this object under `newParent` (nullptr: a root of its scene), as the last sibling.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    /// A descendant by slash-separated path of names, inactive ones included.
    GameObject* Find(std::string_view path) const;

    Scene* scene() const { return scene_; }
    /// Destruction has been requested and happens at the end of the frame.
    bool isDestroying() const { return destroying_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }

    /// The first component that is a T. Answers are remembered per type until the component
    /// list changes, since the interface asks the same few questions of every object each frame.
    template <class T>
    T* GetComponent() const {
        const void* key = &kLookupKey<T>;
        for (const Lookup& l : lookups_)
            if (l.key == key) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (const auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        lookups_.push_back({key, found});
        return found;
    }

    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        if (!GetComponent<T>()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }

    /// This object's or a descendant's component, depth first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (const auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Scene;
    friend class Transform;
    GameObject(std::string n, Scene* scene);

    void AttachComponent(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    std::unique_ptr<GameObject> DetachFromOwner();
    void SetSceneRecursive(Scene* scene);

    Transform transform_{this};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    // One tag per looked-up type; its address is the type's key.
    template <class T>
    static constexpr char kLookupKey = 0;
    struct Lookup {
        const void* key;
        void* found;
    };
    /// Remembered GetComponent answers; cleared whenever components_ changes.
    mutable std::vector<Lookup> lookups_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

/// A recipe for objects made during play (cards, rows, popups): builds one object's
/// components and children. Instances get the template's name.
struct Template {
    std::string name;
    std::function<void(GameObject&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

/// Makes an object from a template under `parent`, keeping the template's local placement.
GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
/// Makes an object from a template at a world position, unrotated.
GameObject* Instantiate(const Template& t, Vec3 position, GameObject* parent = nullptr);

template <class T>
T* Instantiate(const Template& t, GameObject* parent = nullptr) {
    GameObject* g = Instantiate(t, parent);
    return g ? g->GetComponent<T>() : nullptr;
}
template <class T>
T* Instantiate(const Template& t, Vec3 position, GameObject* parent = nullptr) {
    GameObject* g = Instantiate(t, position, parent);
    return g ? g->GetComponent<T>() : nullptr;
}

/// Requests destruction of an object (with its subtree) or a component at the end of the frame.
void Destroy(Object* object);
/// Keeps a root object (and its subtree) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

/// For long-lived services: the first instance claims `instance`, survives scene loads and
/// returns true; a later one destroys its own object and returns false (do nothing else).
template <class T>
bool ClaimSingleton(Ref<T>& instance, T* self) {
    if (instance && instance.Get() != self) {
        Destroy(self->gameObject());
        return false;
    }
    instance = self;
    GameObject* root = self->gameObject();
    while (root->parent()) root = root->parent();
    DontDestroyOnLoad(root);
    return true;
}

}  // namespace zuv
