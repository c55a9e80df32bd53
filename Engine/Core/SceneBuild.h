#pragma once

namespace zuv {

class Scene;
class World;

/// A build scope: objects made while one is open get their Awake only when the outermost
/// scope closes, so every object of a scene or template exists before any of them wakes.
/// Given a scene, new objects go to it until the scope closes. Closing is the destructor's,
/// so an early return or an exception cannot leave a build open.
class SceneBuild {
public:
    /// A scope on the current world.
    SceneBuild();
    explicit SceneBuild(World& world, Scene* scene = nullptr);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

private:
    World& world_;
    Scene* scene_;
    Scene* previousScene_;
};

}  // namespace zuv
