#pragma once
// Lottie animations: `LottieAnimation` renders frames of a Lottie JSON document into straight-alpha
// pixels at a chosen size; `LottiePlayer` is the component that loads one, plays it looping or
// once on the engine clock (scaled time), stops, shows and hides it, and keeps its frame in a texture.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Gfx/Renderer2D.h"

namespace rlottie {
class Animation;
}

namespace zuv {

class LottieAnimation {
public:
    /// Parses the document; null (logged) when it is not a Lottie animation.
    static std::unique_ptr<LottieAnimation> FromJson(std::string_view json, std::string_view key, int width,
                                                     int height);
    ~LottieAnimation();

    int width() const { return width_; }
    int height() const { return height_; }
    size_t totalFrames() const { return totalFrames_; }
    double frameRate() const { return frameRate_; }
    double duration() const { return duration_; }

    /// Renders a frame (clamped to the last) into `pixels()`: ARGB8888 with straight alpha.
    /// A frame asked for ahead with `RenderAhead` is taken from there once it is done.
    void RenderFrame(size_t frame);
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    /// Starts rendering a frame on a worker thread, for a later `RenderFrame` of the same
    /// frame; does nothing while another is on its way. The animation is touched only by one
    /// thread at a time: `RenderFrame` and the destructor wait for the worker first.
    void RenderAhead(size_t frame);

private:
    LottieAnimation() = default;
    void RenderInto(std::vector<uint32_t>& pixels, size_t frame);
    std::unique_ptr<rlottie::Animation> animation_;
    int width_ = 0, height_ = 0;
    size_t totalFrames_ = 0;
    double frameRate_ = 0, duration_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> ahead_;
    std::future<void> aheadDone_;
    size_t aheadFrame_ = 0;
    bool noWorker_ = false;
};

/// Premultiplied ARGB (as rlottie writes it) to straight-alpha ARGB, in place.
void UnpremultiplyArgb(uint32_t* pixels, size_t count);

class LottiePlayer : public Behaviour {
public:
    ~LottiePlayer() override;

    /// Loads an animation to be rendered at width x height pixels; false (logged) on bad JSON.
    /// Loading stops any playing animation and shows its first frame.
    bool LoadFromJson(std::string_view json, int width, int height, std::string key = "lottie");
    void Play(bool loop = true);
    void Stop();
    void Show();
    void Hide();

    bool isLoaded() const { return animation_ != nullptr; }
    bool isPlaying() const { return playing_; }
    bool isVisible() const { return visible_; }
    bool looping() const { return loop_; }
    size_t currentFrame() const { return frame_; }
    const LottieAnimation* animation() const { return animation_.get(); }

    /// The current frame as a texture (null until loaded, or without an open renderer).
    TextureRef texture();

    void Update() override;

private:
    void ShowFrame(size_t frame);

    std::unique_ptr<LottieAnimation> animation_;
    TextureRef texture_;
    bool textureStale_ = true;
    bool playing_ = false;
    bool loop_ = true;
    bool visible_ = true;
    double elapsed_ = 0;
    size_t frame_ = 0;
};

}  // namespace zuv
