#pragma once
// Scenes: a named set of root objects built by a registered function, and the registry
// that maps scene names to those functions.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"

namespace zuv {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    size_t rootCount() const { return roots_.size(); }
    GameObject* GetRoot(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
    /// A root or descendant by slash-separated path ("Canvas/PauseButton"), inactive ones included.
    GameObject* Find(std::string_view path) const;
    template <class F>
    void ForEachRoot(F&& f) const {
        for (size_t i = 0; i < roots_.size(); ++i) f(roots_[i].get());
    }

private:
    friend class GameObject;
    friend class World;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

/// Scene name to builder. The builder makes the scene's root objects with `GameObject::Create`.
class SceneRegistry {
public:
    using Builder = std::function<void()>;
    static void Register(const std::string& name, Builder builder);
    static void Unregister(const std::string& name);
    static bool Has(const std::string& name);
    static const Builder* Find(const std::string& name);
};

}  // namespace zuv
