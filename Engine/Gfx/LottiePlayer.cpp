/*
 * Renders Lottie frames through rlottie and shows them on the engine clock. Update turns the
 * elapsed time into a frame number, ShowFrame renders that frame if it is new and sets a worker on
 * the one after it, and texture uploads the pixels when they are stale. One rule holds the threads
 * apart: pixels_ belongs to the calling thread, while ahead_ and the rlottie animation belong to
 * the worker from RenderAhead until its future has been waited for.
 */
#include "Engine/Gfx/LottiePlayer.h"

#include <rlottie.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Gfx/Texture.h"

namespace zuv {

void UnpremultiplyArgb(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        if (a == 0) {
            pixels[i] = 0;
            continue;
        }
        if (a == 255) continue;
        // Adding a / 2 rounds to the nearest value: a channel of 64 at alpha 128 gives (16320 +
        // 64) / 128 = 128. The cap matters when a channel is larger than its alpha, as the result
        // would otherwise spill into the neighbouring byte.
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        pixels[i] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
    }
}

std::unique_ptr<LottieAnimation> LottieAnimation::FromJson(std::string_view json, std::string_view key, int width,
                                                           int height) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        Log::Warning("Lottie size out of range: " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    auto anim = rlottie::Animation::loadFromData(std::string(json), std::string(key), "", false);
    // An animation without frames is refused because RenderFrame and RenderAhead clamp to
    // totalFrames_ - 1, which would wrap round at zero.
    if (!anim || anim->totalFrame() == 0) {
        Log::Warning("Lottie animation could not be loaded: " + std::string(key));
        return nullptr;
    }
    std::unique_ptr<LottieAnimation> out(new LottieAnimation());
    out->animation_ = std::move(anim);
    out->width_ = width;
    out->height_ = height;
    out->totalFrames_ = out->animation_->totalFrame();
    out->frameRate_ = out->animation_->frameRate();
    out->duration_ = out->animation_->duration();
    out->pixels_.assign(static_cast<size_t>(width) * height, 0);
    return out;
}

LottieAnimation::~LottieAnimation() {
    // The worker writes ahead_ and uses animation_ through this object, so neither may go before
    // it has finished.
    if (aheadDone_.valid()) aheadDone_.wait();
}

void LottieAnimation::RenderInto(std::vector<uint32_t>& pixels, size_t frame) {
    pixels.assign(static_cast<size_t>(width_) * height_, 0u);
    rlottie::Surface surface(pixels.data(), static_cast<size_t>(width_), static_cast<size_t>(height_),
                             static_cast<size_t>(width_) * 4);
    animation_->renderSync(frame, surface);
    UnpremultiplyArgb(pixels.data(), pixels.size());
}

void LottieAnimation::RenderFrame(size_t frame) {
    frame = std::min(frame, totalFrames_ - 1);
    if (aheadDone_.valid()) {
        // The wait comes even when another frame was prepared, since both threads would otherwise
        // use animation_ at once. get() also leaves the future invalid, which is what lets
        // RenderAhead start again.
        aheadDone_.get();
        if (aheadFrame_ == frame) {
            pixels_.swap(ahead_);
            return;
        }
    }
    RenderInto(pixels_, frame);
}

void LottieAnimation::RenderAhead(size_t frame) {
    if (aheadDone_.valid() || noWorker_) return;
    aheadFrame_ = std::min(frame, totalFrames_ - 1);
    try {
        aheadDone_ = std::async(std::launch::async, [this, f = aheadFrame_] { RenderInto(ahead_, f); });
    } catch (const std::system_error&) {
        // No thread to be had: from now on each frame is rendered when it is shown.
        noWorker_ = true;
    }
}

LottiePlayer::~LottiePlayer() = default;

bool LottiePlayer::LoadFromJson(std::string_view json, int width, int height, std::string key) {
    playing_ = false;
    elapsed_ = 0;
    auto anim = LottieAnimation::FromJson(json, key, width, height);
    // A failed load keeps the earlier animation, texture and frame number, but playback stays
    // stopped.
    if (!anim) return false;
    animation_ = std::move(anim);
    texture_.reset();
    frame_ = 0;
    animation_->RenderFrame(0);
    textureStale_ = true;
    return true;
}

void LottiePlayer::Play(bool loop) {
    if (!animation_) return;
    loop_ = loop;
    playing_ = true;
    elapsed_ = 0;
    // playing_ is already set here, so ShowFrame also starts the look-ahead, even when frame 0 is
    // showing and needs no rendering.
    ShowFrame(0);
    if (World* w = World::CurrentOrNull()) w->RequestFrame();
}

void LottiePlayer::Stop() { playing_ = false; }

void LottiePlayer::Show() {
    visible_ = true;
    if (Renderer2D* r = Renderer2D::Current()) r->MarkDirty();
}

void LottiePlayer::Hide() {
    visible_ = false;
    if (Renderer2D* r = Renderer2D::Current()) r->MarkDirty();
}

void LottiePlayer::ShowFrame(size_t frame) {
    // The animation's pixels always hold frame_ (a load renders frame 0).
    if (frame != frame_) {
        frame_ = frame;
        animation_->RenderFrame(frame);
        textureStale_ = true;
        if (visible_)
            if (Renderer2D* r = Renderer2D::Current()) r->MarkDirty();
    }
    // While playing, the next frame is drawn on a worker so the frame that shows it need not wait.
    if (playing_) {
        const size_t total = animation_->totalFrames();
        if (frame + 1 < total)
            animation_->RenderAhead(frame + 1);
        else if (loop_ && total > 1)
            animation_->RenderAhead(0);
    }
}

void LottiePlayer::Update() {
    if (!playing_ || !animation_) return;
    elapsed_ += Time::deltaTime();
    const size_t total = animation_->totalFrames();
    const double fps = animation_->frameRate() > 0 ? animation_->frameRate() : 30;
    auto frame = static_cast<size_t>(std::floor(elapsed_ * fps + kTimeEpsilon));
    if (frame >= total) {
        if (loop_) {
            // 60 frames at 30 fps last 2 seconds, so an elapsed time of 4.5 wraps to 0.5 and gives
            // frame 15. The cap to total - 1 covers a remainder so close to the end that the
            // epsilon lifts it to total.
            elapsed_ = std::fmod(elapsed_, total / fps);
            frame = std::min(total - 1, static_cast<size_t>(std::floor(elapsed_ * fps + kTimeEpsilon)));
        } else {
            frame = total - 1;
            playing_ = false;
        }
    }
    ShowFrame(frame);
    if (playing_) World::Current().RequestFrame();
}

TextureRef LottiePlayer::texture() {
    if (!animation_) return nullptr;
    World* world = World::CurrentOrNull();
    Graphics* g = world ? world->FindService<Graphics>() : nullptr;
    if (!g || !g->isOpen()) return nullptr;
    if (!texture_ || !texture_->sdl()) {
        texture_ = g->CreateStreamingTexture(animation_->width(), animation_->height(), "lottie");
        // A new texture has no picture yet, so the pixels must be uploaded even if the frame has
        // not changed.
        textureStale_ = true;
    }
    if (texture_ && textureStale_) {
        g->UpdateTexture(*texture_, animation_->pixels().data(), animation_->width() * 4);
        textureStale_ = false;
    }
    return texture_;
}

}  // namespace zuv
