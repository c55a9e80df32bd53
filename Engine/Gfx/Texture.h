#pragma once
// Pixels on the graphics device: pictures loaded from files, rendered text and render targets.
// A texture outliving its device reads as empty instead of dangling.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Texture;

namespace zuv {

class Texture {
public:
    Texture(SDL_Texture* texture, int width, int height, std::string name, bool target, std::weak_ptr<int> device);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    bool isRenderTarget() const { return target_; }
    /// A number no other texture of this process shares, so caches never confuse a reused address.
    uint64_t id() const { return id_; }
    /// Every pixel is fully opaque, so an untinted draw may copy instead of blending.
    bool opaque() const { return opaque_; }
    void SetOpaque(bool value) { opaque_ = value; }

    /// Grows whenever the pixels change (a streaming texture refilled, a target drawn into), so a
    /// draw of the same texture can tell it would now look different.
    uint64_t version() const { return version_; }
    void Touch() { ++version_; }

    /// The device texture, or null once the renderer that made it has closed.
    SDL_Texture* sdl() const { return device_.expired() ? nullptr : texture_; }

private:
    SDL_Texture* texture_;
    int width_, height_;
    std::string name_;
    bool target_;
    bool opaque_ = false;
    uint64_t id_;
    uint64_t version_ = 0;
    std::weak_ptr<int> device_;
};

}  // namespace zuv
