#pragma once
// Scene loading: a background load with activation held back at 0.9, an immediate load,
// and the active scene's name. Loads take effect at the end of a frame.
#include <memory>
#include <string>

namespace zuv {

class Scene;

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    /// While false, the load stops at progress 0.9 and the scene is not activated.
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return scene_; }

private:
    friend class World;
    std::string scene_;
    float progress_ = 0;
    bool loaded_ = false;
    bool done_ = false;
    bool immediate_ = false;
};

class SceneManager {
public:
    /// Replaces the active scene at the end of this frame.
    static void LoadScene(const std::string& name);
    /// Loads in the background: progress reaches 0.9 at the end of this frame, and the scene
    /// activates at the end of the first frame in which `allowSceneActivation` is true.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene& GetActiveScene();
    static std::string ActiveSceneName();
};

}  // namespace zuv
