#pragma once
// The window and its renderer: the per-world graphics service that opens them, caches
// textures and text, draws the world's sprites and the screen layers each frame (skipping
// frames where nothing changed), presents, captures and saves screenshots.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Gfx/Renderer2D.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Rect;

namespace zuv {

struct WindowOptions {
    std::string title = "zuv";
    int width = 450;
    int height = 800;
    bool resizable = true;
    /// Skip the accelerated renderer even when one exists.
    bool software = false;
    /// The shape the picture keeps, width over height: the view is the largest rectangle of
    /// that shape centred in the window, with bars beside it or above and below it. 0 fills
    /// the window.
    float viewAspect = 0;
    /// The smallest size the window can be given (0: no limit).
    int minWidth = 0;
    int minHeight = 0;
};

/// A rectangle of whole pixels, origin at the top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// The largest rectangle of shape `aspect` (width over height) centred in `width` x `height`;
/// all of it when `aspect` is 0 or less.
PixelRect FitView(int width, int height, float aspect);

/// An RGBA pixel read back from the screen.
struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Pixel&) const = default;
};

class Graphics final : public WorldService, public EngineSystem, public Renderer2D {
public:
    Graphics();
    ~Graphics() override;

    /// The current world's graphics service.
    static Graphics& Get();

    /// Opens the window (hidden under the dummy video driver) and its renderer, joins the
    /// current world's frame and binds itself as that world's Renderer2D.
    bool Open(const WindowOptions& options = {});
    void Close();
    bool isOpen() const { return renderer_ != nullptr; }
    bool isSoftware() const { return software_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    int windowPixelWidth() const;
    int windowPixelHeight() const;
    /// Where the picture lies in the window, in window pixels. Everything else (the world's
    /// camera, the canvases, input, captures) works in view pixels, origin at its top left;
    /// only the bars around it and whole-window screenshots lie outside.
    PixelRect view() const;
    /// A point in window coordinates, as window events give them, in view pixels.
    Vec2 ViewPointFromWindow(Vec2 windowPoint) const;
    /// Gives the window a new size, as a player dragging its edge would (tools and tests).
    void ResizeWindow(int width, int height);

    /// A picture file as a texture, cached by path; null (logged once per path) when unreadable.
    TextureRef LoadTexture(const std::string& path);
    /// A texture of a surface's pixels (the surface stays the caller's).
    TextureRef CreateTexture(SDL_Surface* surface, const std::string& name = {});
    /// A texture of one colour (straight alpha).
    TextureRef CreateSolidTexture(int width, int height, Color color, const std::string& name = {});
    /// A streaming texture that `UpdateTexture` refills with straight-alpha ARGB8888 pixels.
    TextureRef CreateStreamingTexture(int width, int height, const std::string& name = {});
    bool UpdateTexture(Texture& texture, const uint32_t* argb, int pitchBytes);

    /// Frame drawing: the world through the main camera, then the screen layers. `Render` draws
    /// only when something changed (or the platform marked the window's pixels lost); `DrawFrame` always does.
    void DrawFrame();
    void Present();
    /// The window's pixels were lost or its size changed (an exposure, a resize): the next frame
    /// is drawn whole. Between such events the software renderer redraws only what changed.
    void InvalidateWindow();
    /// Pixels the last drawn frame redrew (all of them when drawn whole).
    int64_t lastRedrawnPixels() const { return lastRedrawnPixels_; }
    bool drewThisFrame() const { return drewThisFrame_; }
    uint64_t framesDrawn() const { return framesDrawn_; }

    /// Draws the current world and writes it to a PNG file.
    bool SaveScreenshot(const std::string& path);
    /// Reads the back buffer after a draw, at a point in view pixels (the bars lie outside the view).
    Pixel ReadPixel(int x, int y);
    /// The pixels of a texture (a render target or a capture) as RGBA rows.
    std::vector<Pixel> ReadTexture(const Texture& texture);

    size_t textCacheSize() const { return textCache_.size(); }
    size_t pooledTargets() const;
    /// Pre-scaled copies the software renderer keeps of pictures drawn at one size frame after frame.
    size_t scaledCopies() const;

    // EngineSystem
    int order() const override { return 1000; }
    void Render() override;
    void EndOfFrame() override;

    // Renderer2D
    int pixelWidth() const override;
    int pixelHeight() const override;
    void DrawQuad(const Affine2D& xf, Color color, const Texture* texture, RectF uv) override;
    using Renderer2D::DrawQuad;
    const Texture* SpriteTexture(const Sprite& sprite) override;
    void PushClip(RectF rect) override;
    void PopClip() override;
    TextureRef RenderText(std::string_view utf8, const TextStyle& style) override;
    Vec2 MeasureText(std::string_view utf8, const TextStyle& style) override;
    TextureRef CreateRenderTarget(int width, int height) override;
    void PushTarget(const TextureRef& target) override;
    void PopTarget() override;
    TextureRef CaptureScreen(int factor) override;
    void ReleaseCapture(const TextureRef& target) override;
    void AddLayer(ScreenLayer* layer) override;
    void RemoveLayer(ScreenLayer* layer) override;
    void MarkDirty() override { dirty_ = true; }

private:
    struct TargetFrame {
        TextureRef target;
        std::vector<RectF> clips;
    };
    /// A picture's source rectangle drawn at a whole-pixel size, possibly mirrored; or, for a
    /// turned draw, its uv rectangle and linear map (`turn`) at a sub-pixel offset into a box of that size.
    struct ScaledKey {
        uint64_t texture;
        int sx, sy, sw, sh, dw, dh, flip;
        float turn[6] = {};
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    /// A copy made once the same draw came in two drawn frames running; until then only the sighting.
    struct ScaledCopy {
        TextureRef copy;
        uint64_t lastFrame = 0;
    };
    /// One draw of a frame, recorded so that a frame can be compared with the last and only the
    /// areas that differ redrawn: what it draws (for the comparison) and the pixels it can touch.
    struct DrawCommand {
        uint64_t hash = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds, clip applied
        Affine2D xf;
        Color color;
        const Texture* texture = nullptr;  // null: a solid quad
        RectF uv;
        bool clipped = false;
        RectF clip;
        bool clear = false;  // the background: a plain fill
    };
    struct DamageRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        int64_t area() const { return empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
    };
    void Record(const Affine2D& xf, Color color, const Texture* texture, RectF uv, bool clear);
    void Emit(const Affine2D& xf, Color color, const Texture* texture, RectF uv);
    /// The areas where this frame's commands differ from the last frame's, as disjoint rectangles.
    std::vector<DamageRect> Damage() const;
    void Replay(const std::vector<DamageRect>& areas);
    void DrawRecorded(bool whole);
    SDL_Texture* ScaledCopyOf(SDL_Texture* source, const ScaledKey& key, const SDL_Vertex* turned = nullptr);
    void TrimScaledCopies();
    void DrawWorld();
    uint64_t WorldSignature();
    void ApplyClip();
    /// Reads a rectangle of the window (window pixels, bars included) into `pixels`.
    bool ReadWindow(const SDL_Rect& rect, uint32_t format, void* pixels, int pitch);
    std::vector<TargetFrame>& frames() { return frames_; }

    World* world_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    float viewAspect_ = 0;
    bool ownsVideo_ = false;
    std::shared_ptr<int> device_;
    std::unordered_map<std::string, TextureRef> textures_;
    std::unordered_map<std::string, bool> missing_;
    std::unordered_map<std::string, TextureRef> textCache_;
    std::map<std::pair<int, int>, std::vector<TextureRef>> freeTargets_;
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaled_;
    size_t scaledBytes_ = 0;
    std::vector<ScreenLayer*> layers_;
    std::vector<TargetFrame> frames_{TargetFrame{}};
    bool dirty_ = true;
    bool wholeNext_ = true;
    bool recording_ = false;
    bool replaying_ = false;
    DamageRect replayClip_{};
    std::vector<DrawCommand> commands_, lastCommands_;
    int lastWidth_ = 0, lastHeight_ = 0;
    PixelRect lastView_{};
    int recordWidth_ = 0, recordHeight_ = 0;  // the view's size while a frame is recorded
    int64_t lastRedrawnPixels_ = 0;
    bool drewThisFrame_ = false;
    uint64_t framesDrawn_ = 0;
    uint64_t lastSignature_ = 0;
};

}  // namespace zuv
