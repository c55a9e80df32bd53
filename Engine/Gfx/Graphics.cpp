/*
 * Opens the window and its renderer, makes textures, and redraws only what changed. Render draws
 * when dirty_ is set or the world's signature differs. DrawRecorded then runs the world and the
 * layers through DrawQuad, which stores commands instead of drawing them. Damage compares these
 * with the last frame's commands, Replay sends the touched areas through Emit to SDL, and
 * EndOfFrame presents the result. The bottom entry of frames_ stands for the window; render
 * targets pushed above it are drawn to at once. Textures need a successful Open, and Close lets
 * the caches go before the renderer.
 */
#include "Engine/Gfx/Graphics.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "Engine/Core/Digest.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/FontAsset.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Gfx/Texture.h"

namespace zuv {

namespace {

// The cache can grow past this: labels still held elsewhere are not dropped, and nothing is
// dropped while a frame is being recorded.
constexpr size_t kTextCacheLimit = 1024;
constexpr size_t kPoolPerSize = 4;
// Pre-scaled copies: dropped after this many drawn frames unused, and the oldest first past the budget.
constexpr uint64_t kScaledCopyFrames = 120;
// 32 MiB, which eight copies of 1024 by 1024 pixels at four bytes each fill exactly. ScaledCopyOf
// refuses a single copy larger than a quarter of it.
constexpr size_t kScaledCopyBudget = 32u << 20;

// Clamping comes first, so a channel out of range cannot wrap around: 1.2 gives 255, and 0.5 gives
// 127.5, rounded to 128.
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

/// FNV-1a over the bytes of plain values.
Affine2D Planar(const Mat4& m) { return {m.at(0, 0), m.at(1, 0), m.at(0, 1), m.at(1, 1), m.at(0, 3), m.at(1, 3)}; }

// The camera values the world pass needs. The defaults apply when no camera is enabled.
// WorldSignature hashes the struct, so a moved or zoomed camera counts as a change.
struct View {
    Vec3 eye{};
    float orthographicSize = 5;
    Color background = Color::Hex(0x1B3A2B);
};

View MainView() {
    View v;
    if (Camera* cam = Camera::main()) {
        v.eye = cam->transform().position();
        v.orthographicSize = cam->orthographicSize;
        v.background = cam->backgroundColor;
    }
    return v;
}

/// An untinted draw of an opaque picture is a plain copy; anything else blends.
SDL_BlendMode BlendFor(const Texture& texture, SDL_Color c) {
    return texture.opaque() && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

/// No pixel of a 32-bit surface is translucent; false for formats it cannot tell cheaply.
bool IsOpaque(SDL_Surface* s) {
    // Without an alpha mask, pictures of 24 bits or more count as opaque. Palette formats answer
    // false, which only means that they are drawn with blending.
    if (s->format->Amask == 0) return s->format->BitsPerPixel >= 24 && !SDL_ISPIXELFORMAT_INDEXED(s->format->format);
    if (s->format->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    const Uint32 mask = s->format->Amask;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) {
                // One translucent pixel settles the answer. The outer loop's condition then ends
                // the rows as well, and the unlock below still runs.
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

/// Whether an accelerated renderer could only be a software rasteriser behind OpenGL (Mesa's
/// llvmpipe on a machine without a GPU): SDL's own software renderer draws this game faster
/// then, starts sooner and loads no GL driver. A renderer named in SDL_RENDER_DRIVER wins.
bool GpuLacking() {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
    if (const char* v = SDL_getenv("LIBGL_ALWAYS_SOFTWARE"); v && *v && std::strcmp(v, "0") != 0) return true;
#ifdef __linux__
    // A GPU driver shows as a render node; without one, GL falls back to the CPU.
    std::error_code ec;
    // A missing directory sets `ec` and yields no entries instead of throwing, so the search falls
    // through to true.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
#else
    return false;
#endif
}

std::vector<SpriteRenderer*> VisibleSprites(World& world) {
    std::vector<SpriteRenderer*> all = world.FindObjectsOfType<SpriteRenderer>();
    // Callers dereference r->sprite without a check and rely on this filter.
    std::erase_if(all, [](SpriteRenderer* r) { return !r->enabled() || !r->sprite; });
    // Equal sorting orders keep their scene order, so such sprites do not trade places from one
    // frame to the next.
    std::stable_sort(all.begin(), all.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    return all;
}

/// The colour of the bars beside a view narrower (or above one shorter) than the window.
constexpr SDL_Color kBarColor{0, 0, 0, 255};

}  // namespace

// The largest centred rectangle of the wanted aspect. A 1920 by 1080 window at 0.5625 gives a
// width of 607.5, rounded to 608, and so {656, 0, 608, 1080}. A 450 by 900 window is too tall
// instead and gives {0, 50, 450, 800}. An aspect of zero or less means the full window. The early
// return also guarantees sides of at least 1, which the clamps below need for their upper bound.
PixelRect FitView(int width, int height, float aspect) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (aspect <= 0 || width == 0 || height == 0) return {0, 0, width, height};
    int w = width, h = height;
    if (static_cast<float>(width) > aspect * static_cast<float>(height))
        w = std::clamp(static_cast<int>(std::lround(aspect * static_cast<float>(height))), 1, width);
    else
        h = std::clamp(static_cast<int>(std::lround(static_cast<float>(width) / aspect)), 1, height);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

Graphics::Graphics() = default;

Graphics::~Graphics() { Close(); }

Graphics& Graphics::Get() { return World::Current().Service<Graphics>(); }

bool Graphics::Open(const WindowOptions& options) {
    // A second call keeps the open window and ignores the new options.
    if (isOpen()) return true;
    world_ = World::CurrentOrNull();
    if (!world_) {
        Log::Error("Graphics cannot open without an engine world");
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("Video start failed: ") + SDL_GetError());
            return false;
        }
        // Remembered so that Close shuts down video only if it was started here, not when the host
        // program already had it running.
        ownsVideo_ = true;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver && std::strcmp(driver, "dummy") == 0;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options.width), std::max(1, options.height), flags);
    if (!window_) {
        Log::Error(std::string("Window could not be created: ") + SDL_GetError());
        Close();
        return false;
    }
    if (options.minWidth > 0 && options.minHeight > 0)
        SDL_SetWindowMinimumSize(window_, options.minWidth, options.minHeight);
    viewAspect_ = options.viewAspect;
    const bool softwareFirst = headless || options.software || GpuLacking();
    if (!softwareFirst)
        renderer_ = SDL_CreateRenderer(window_, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    // SDL would otherwise put the window's pixels on screen through a GL texture of its own.
    if (softwareFirst) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // Also reached when the accelerated renderer above could not be created, so that failure alone
    // does not stop the game from opening.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
        Log::Error(std::string("Renderer could not be created: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // Asked of the renderer rather than taken from softwareFirst, because a failed accelerated
    // start ends in software too. The flag turns on scaled copies in Emit and partial redraws in
    // DrawRecorded.
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Info(std::string("Graphics: ") + (info.name ? info.name : "?") + " renderer on " + (driver ? driver : "?"));
    // A token for this opening of the renderer. The textures made below receive it, and Close
    // drops it before destroying the renderer.
    device_ = std::make_shared<int>(0);
    world_->AddSystem(this);
    Bind(*world_, this);
    dirty_ = true;
    // A new window holds no earlier frame to build on, so the first draw must cover all of it.
    wholeNext_ = true;
    return true;
}

// The caches are emptied first because their textures belong to the renderer, and the renderer
// goes before its window. Handles are checked and nulled, so the destructor can run this again
// after an explicit Close, and Open can call it halfway through a failed start.
void Graphics::Close() {
    textCache_.clear();
    scaled_.clear();
    scaledBytes_ = 0;
    textures_.clear();
    missing_.clear();
    freeTargets_.clear();
    // Leaves the single window entry in place rather than an empty stack, since frames_.back() is
    // used without a check throughout the class.
    frames_.assign(1, TargetFrame{});
    layers_.clear();
    commands_.clear();
    lastCommands_.clear();
    device_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (world_) {
        world_->RemoveSystem(this);
        if (Renderer2D::Current() == this || World::CurrentOrNull() == world_) Bind(*world_, nullptr);
        world_ = nullptr;
        FontAsset::CloseAll();
    }
    if (ownsVideo_) {
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ownsVideo_ = false;
    }
}

int Graphics::windowPixelWidth() const {
    int w = kDefaultScreenWidth, h = kDefaultScreenHeight;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Graphics::windowPixelHeight() const {
    int w = kDefaultScreenWidth, h = kDefaultScreenHeight;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// Worked out from the current output size on each call, so a resized window needs no separate
// update of a stored rectangle.
PixelRect Graphics::view() const {
    if (!renderer_) return {0, 0, kDefaultScreenWidth, kDefaultScreenHeight};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return FitView(w, h, viewAspect_);
}

// Scales points to pixels, then moves the origin to the view's corner. In a window 800 points and
// 1600 pixels wide with the view starting at pixel 100, x = 300 becomes 300 * 2 - 100 = 500.
// Nothing is clamped: a point on the left bar comes out negative.
Vec2 Graphics::ViewPointFromWindow(Vec2 p) const {
    if (!window_) return p;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const PixelRect v = view();
    // Window coordinates are points; on a high-density screen a point is several pixels.
    const float sx = static_cast<float>(windowPixelWidth()) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(windowPixelHeight()) / static_cast<float>(std::max(1, wh));
    return {p.x * sx - static_cast<float>(v.x), p.y * sy - static_cast<float>(v.y)};
}

void Graphics::ResizeWindow(int width, int height) {
    if (!window_) return;
    SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
    dirty_ = true;
}

// The size being drawn into: the innermost pushed target, or the view when drawing goes to the
// window.
int Graphics::pixelWidth() const {
    const TextureRef& t = frames_.back().target;
    return t ? t->width() : view().w;
}

int Graphics::pixelHeight() const {
    const TextureRef& t = frames_.back().target;
    return t ? t->height() : view().h;
}

// `rect` is in window pixels, so callers that think in view pixels add the view's offset
// themselves. The viewport and the clip are put back even when the read fails, since `ok` is only
// returned at the end.
bool Graphics::ReadWindow(const SDL_Rect& rect, uint32_t format, void* pixels, int pitch) {
    // Reading goes by the whole window, so that no renderer's reading of the viewport matters.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const bool ok = SDL_RenderReadPixels(renderer_, &rect, format, pixels, pitch) == 0;
    SDL_RenderSetViewport(renderer_, &viewport);
    ApplyClip();
    return ok;
}

TextureRef Graphics::LoadTexture(const std::string& path) {
    // A cached path returns the same shared texture, so later changes to the file on disk are not
    // picked up.
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    if (!renderer_ || path.empty()) return nullptr;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        // A failed path is not cached as a texture: each call tries the file again, and missing_
        // only keeps the warning from repeating.
        if (!missing_[path]) Log::Warning("Picture could not be read: " + path + " (" + IMG_GetError() + ")");
        missing_[path] = true;
        return nullptr;
    }
    TextureRef t = CreateTexture(surface, path);
    SDL_FreeSurface(surface);
    if (t) textures_.emplace(path, t);
    return t;
}

// The caller keeps ownership of `surface` and frees it afterwards, as LoadTexture,
// CreateSolidTexture and RenderText do. Opacity is measured here, while the pixels are still
// within cheap reach, and later decides in BlendFor whether blending can be skipped.
TextureRef Graphics::CreateTexture(SDL_Surface* surface, const std::string& name) {
    if (!renderer_ || !surface) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!t) {
        Log::Warning(std::string("Texture could not be created: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto texture = std::make_shared<Texture>(t, surface->w, surface->h, name, false, device_);
    texture->SetOpaque(IsOpaque(surface));
    return texture;
}

TextureRef Graphics::CreateSolidTexture(int width, int height, Color color, const std::string& name) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)));
    TextureRef t = CreateTexture(s, name);
    SDL_FreeSurface(s);
    return t;
}

TextureRef Graphics::CreateStreamingTexture(int width, int height, const std::string& name) {
    if (!renderer_ || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return std::make_shared<Texture>(t, width, height, name, false, device_);
}

bool Graphics::UpdateTexture(Texture& texture, const uint32_t* argb, int pitchBytes) {
    SDL_Texture* t = texture.sdl();
    if (!t || !argb) return false;
    // WorldSignature looks at which texture a sprite uses, not at its pixels, so without this flag
    // Render could skip the frame that should show the new picture.
    dirty_ = true;
    texture.Touch();
    // Copies made from the old pixels must go. Entries that never got a copy added nothing to
    // scaledBytes_, so only those with one are subtracted.
    std::erase_if(scaled_, [&](const auto& entry) {
        if (entry.first.texture != texture.id()) return false;
        if (entry.second.copy) scaledBytes_ -= static_cast<size_t>(entry.first.dw) * entry.first.dh * 4;
        return true;
    });
    return SDL_UpdateTexture(t, nullptr, argb, pitchBytes) == 0;
}

const Texture* Graphics::SpriteTexture(const Sprite& sprite) {
    if (sprite.texture && sprite.texture->sdl()) return sprite.texture.get();
    // Handing out the bare pointer works because the cache in textures_ still holds a reference
    // after the temporary one is gone.
    return LoadTexture(sprite.sourcePath).get();
}

// `xf` maps the unit square to the place of the quad, in view pixels or in pixels of the current
// target. While recording, only the texture's address is stored, so the texture must stay alive
// until Replay has run.
void Graphics::DrawQuad(const Affine2D& xf, Color color, const Texture* texture, RectF uv) {
    if (!renderer_) return;
    const std::vector<RectF>& clips = frames_.back().clips;
    // An empty clip has to stop the draw here, because ApplyClip turns clipping off for it.
    if (!clips.empty() && clips.back().empty()) return;
    if (texture && !texture->sdl()) return;
    if (ToByte(color.a) == 0) return;
    // The window's frame is recorded and drawn once it is known what changed; targets draw at once.
    if (recording_ && frames_.size() == 1) {
        Record(xf, color, texture, uv, false);
        return;
    }
    Emit(xf, color, texture, uv);
}

// Stores a draw with its pixel bounds and a hash of what it looks like. Bounds round outwards and
// gain the margin: a quad from x = 10.5 to 20.2 covers 9 to 22. They are then cut to the view and
// the current clip. A clear starts from the whole view instead of the quad.
void Graphics::Record(const Affine2D& xf, Color color, const Texture* texture, RectF uv, bool clear) {
    DrawCommand cmd;
    cmd.xf = xf;
    cmd.color = color;
    cmd.texture = texture;
    cmd.uv = uv;
    cmd.clear = clear;
    const int w = recordWidth_, h = recordHeight_;
    float x0 = 0, y0 = 0, x1 = static_cast<float>(w), y1 = static_cast<float>(h);
    if (!clear) {
        x0 = y0 = 1e30f;
        x1 = y1 = -1e30f;
        for (const Vec2 k : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
            const Vec2 p = xf.Apply(k);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    // A pixel of margin: filtering reaches half a texel past the quad's edge.
    cmd.x0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    cmd.y0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    cmd.x1 = std::min(w, static_cast<int>(std::ceil(x1)) + 1);
    cmd.y1 = std::min(h, static_cast<int>(std::ceil(y1)) + 1);
    const std::vector<RectF>& clips = frames_.back().clips;
    if (!clips.empty()) {
        cmd.clipped = true;
        cmd.clip = clips.back();
        cmd.x0 = std::max(cmd.x0, static_cast<int>(std::floor(cmd.clip.x)));
        cmd.y0 = std::max(cmd.y0, static_cast<int>(std::floor(cmd.clip.y)));
        cmd.x1 = std::min(cmd.x1, static_cast<int>(std::ceil(cmd.clip.x + cmd.clip.w)));
        cmd.y1 = std::min(cmd.y1, static_cast<int>(std::ceil(cmd.clip.y + cmd.clip.h)));
    }
    // Draws that lie fully outside the view or the clip end here and cost nothing in Damage or
    // Replay.
    if (cmd.x1 <= cmd.x0 || cmd.y1 <= cmd.y0) return;
    // Two frames' draws count as the same when these values agree. Colour is hashed as bytes, so a
    // change too small to show does not cause a redraw. The bounds are left out because they
    // follow from the transform, the clip and the view size, and a changed view size forces a full
    // redraw anyway.
    Digest hash;
    hash.Add(xf);
    hash.Add(ToByte(color.r));
    hash.Add(ToByte(color.g));
    hash.Add(ToByte(color.b));
    hash.Add(ToByte(color.a));
    hash.Add(texture ? texture->id() : 0);
    hash.Add(texture ? texture->version() : 0);
    hash.Add(uv);
    hash.Add(cmd.clipped);
    if (cmd.clipped) hash.Add(cmd.clip);
    hash.Add(clear);
    cmd.hash = hash.h;
    commands_.push_back(cmd);
}

// Draws at once into the current target, by the cheapest route that fits: a filled rectangle, a
// copy of an upright picture, a blit of a prepared copy under the software renderer, or two
// triangles for anything turned, skewed or mirrored by its transform.
void Graphics::Emit(const Affine2D& xf, Color color, const Texture* texture, RectF uv) {
    SDL_Texture* tex = texture ? texture->sdl() : nullptr;
    if (texture && !tex) return;
    const SDL_Color c{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    if (c.a == 0) return;
    // Negative scales fail this test and go to the triangles. Sprites flipped by flipX or flipY
    // pass it, since their flip sits in `uv`.
    const bool axisAligned = xf.b == 0 && xf.c == 0 && xf.a > 0 && xf.d > 0;
    if (axisAligned && !tex) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        const SDL_FRect r{xf.tx, xf.ty, xf.a, xf.d};
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    if (axisAligned) {
        const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        int flip = SDL_FLIP_NONE;
        RectF u = uv;
        // SDL needs a positive source rectangle, so a backward range is turned round and becomes a
        // flip: x = 1, w = -1 becomes x = 0, w = 1 with the horizontal flag.
        if (u.w < 0) {
            u.x += u.w;
            u.w = -u.w;
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if (u.h < 0) {
            u.y += u.h;
            u.h = -u.h;
            flip |= SDL_FLIP_VERTICAL;
        }
        // At least one texel is taken each way, so a very thin uv range still draws something.
        const SDL_Rect src{static_cast<int>(std::lround(u.x * tw)), static_cast<int>(std::lround(u.y * th)),
                           std::max(1, static_cast<int>(std::lround(u.w * tw))),
                           std::max(1, static_cast<int>(std::lround(u.h * th)))};
        SDL_FRect dst{xf.tx, xf.ty, xf.a, xf.d};
        // The software renderer stretches (and mirrors) on every draw: a steady draw uses a copy made at its size.
        const int dw = static_cast<int>(xf.a), dh = static_cast<int>(xf.d);
        // A draw at its natural size and unflipped is already a plain blit and needs no copy. The
        // target is set to the whole-pixel size of the copy, because a width of 100.6 against a
        // copy of 100 would bring the stretching back.
        if (software_ && dw > 0 && dh > 0 && (dw != src.w || dh != src.h || flip != SDL_FLIP_NONE))
            if (SDL_Texture* copy = ScaledCopyOf(tex, {texture->id(), src.x, src.y, src.w, src.h, dw, dh, flip})) {
                dst.w = static_cast<float>(dw);
                dst.h = static_cast<float>(dh);
                SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(copy, c.a);
                SDL_SetTextureBlendMode(copy, BlendFor(*texture, c));
                SDL_RenderCopyF(renderer_, copy, nullptr, &dst);
                return;
            }
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_SetTextureBlendMode(tex, BlendFor(*texture, c));
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        // The triangle path below sets no blend mode of its own, so the texture must not be left
        // with blending off.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_Vertex v[4];
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Turned pictures too: the software renderer fills their triangles texel by texel, so a steady
    // draw is filled once into a box at its sub-pixel offset and that box is blitted.
    if (software_ && tex && !(xf.a == 0 && xf.b == 0) && !(xf.c == 0 && xf.d == 0)) {
        // Splits the position into whole pixels and a remainder: 10.25 gives 10 and 0.25. Only the
        // remainder enters the key, so a turned picture that moves by whole pixels keeps using the
        // same box.
        const float ix = std::floor(xf.tx), iy = std::floor(xf.ty);
        const Affine2D at{xf.a, xf.b, xf.c, xf.d, xf.tx - ix, xf.ty - iy};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const auto& k : corners) {
            const Vec2 p = at.Apply({k[0], k[1]});
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        // The box grows outwards to whole pixels: corners from -3.5 to 4.2 give ox = -4 and a
        // width of 5 + 4 = 9.
        const float ox = std::floor(x0), oy = std::floor(y0);
        const int bw = static_cast<int>(std::ceil(x1) - ox), bh = static_cast<int>(std::ceil(y1) - oy);
        if (bw > 0 && bh > 0 && bw <= 4096 && bh <= 4096) {
            // A flip of -1 keeps these keys apart from upright copies, whose flip is built from
            // SDL's flags. The source fields carry the raw bits of the uv floats, so no precision
            // is lost by rounding to texels.
            ScaledKey key{texture->id(), 0, 0, 0, 0, bw, bh, -1};
            std::memcpy(&key.sx, &uv.x, sizeof(float));
            std::memcpy(&key.sy, &uv.y, sizeof(float));
            std::memcpy(&key.sw, &uv.w, sizeof(float));
            std::memcpy(&key.sh, &uv.h, sizeof(float));
            const float turn[6] = {xf.a, xf.b, xf.c, xf.d, at.tx, at.ty};
            std::copy(std::begin(turn), std::end(turn), key.turn);
            SDL_Vertex local[4];
            for (int i = 0; i < 4; ++i) {
                const Vec2 p = at.Apply({corners[i][0], corners[i][1]});
                local[i].position = {p.x - ox, p.y - oy};
                // White vertices leave the box untinted, so one copy serves draws of different
                // colours. The tint is applied when the box is blitted.
                local[i].color = {255, 255, 255, 255};
                local[i].tex_coord = {uv.x + uv.w * corners[i][0], uv.y + uv.h * corners[i][1]};
            }
            if (SDL_Texture* copy = ScaledCopyOf(tex, key, local)) {
                const SDL_FRect dst{ix + ox, iy + oy, static_cast<float>(bw), static_cast<float>(bh)};
                SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(copy, c.a);
                // The box around a turned picture is clear outside it, whatever the picture.
                SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
                SDL_RenderCopyF(renderer_, copy, nullptr, &dst);
                return;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = xf.Apply({corners[i][0], corners[i][1]});
        v[i].position = {p.x, p.y};
        v[i].color = c;
        v[i].tex_coord = {uv.x + uv.w * corners[i][0], uv.y + uv.h * corners[i][1]};
    }
    // The tint travels in the vertices here, so modulation left by an earlier copy is set back to
    // neutral.
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, indices, 6);
}

size_t Graphics::ScaledKeyHash::operator()(const ScaledKey& k) const {
    Digest h;
    h.Add(k);
    return static_cast<size_t>(h.h);
}

// Returns a ready-made copy for `key`, or null when the caller should draw the slow way this time.
// `turned` holds the triangles' corners inside the box; without it the source rectangle is
// stretched and flipped to fill the copy.
SDL_Texture* Graphics::ScaledCopyOf(SDL_Texture* source, const ScaledKey& key, const SDL_Vertex* turned) {
    Uint32 format = 0;
    int access = 0;
    // Streaming pictures and render targets change their pixels; only fixed pictures are copied.
    if (SDL_QueryTexture(source, &format, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STATIC)
        return nullptr;
    const uint64_t frame = framesDrawn_;
    // A copy is made only for a draw seen in two drawn frames running. First seen in frame 7, the
    // key is just noted; drawn again in frame 8, it gets its copy. Seen in 7 and then 9, it starts
    // over. This keeps a picture whose size changes every frame from making a new copy each time.
    auto [it, first] = scaled_.try_emplace(key);
    ScaledCopy& entry = it->second;
    const bool steady = !first && entry.lastFrame + 1 == frame;
    entry.lastFrame = frame;
    if (entry.copy) return entry.copy->sdl();
    if (!steady) return nullptr;
    const size_t bytes = static_cast<size_t>(key.dw) * key.dh * 4;
    // One very large picture could otherwise push out most of the others: 1500 by 1500 pixels take
    // 9,000,000 bytes and are refused.
    if (bytes > kScaledCopyBudget / 4) return nullptr;
    TextureRef copy = CreateRenderTarget(key.dw, key.dh);
    if (!copy) return nullptr;
    // Blending off and neutral modulation carry colour and alpha into the copy unchanged.
    // Otherwise the last draw's tint would be baked in.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_SetRenderTarget(renderer_, copy->sdl());
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (turned) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, source, turned, 4, indices, 6);
    } else {
        const SDL_Rect src{key.sx, key.sy, key.sw, key.sh};
        SDL_RenderCopyEx(renderer_, source, &src, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(key.flip));
    }
    // This can run in the middle of Replay or inside a pushed target, so the target and clip in
    // use before must be restored before the caller draws.
    SDL_SetRenderTarget(renderer_, frames_.back().target ? frames_.back().target->sdl() : nullptr);
    ApplyClip();
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    entry.copy = std::move(copy);
    scaledBytes_ += bytes;
    return entry.copy->sdl();
}

// Runs after Replay, when no draw of the frame still needs a copy. An entry last used in frame 10
// survives frame 130 and is dropped in frame 131. Entries without a copy age out too, so sizes
// seen only once do not pile up.
void Graphics::TrimScaledCopies() {
    const uint64_t frame = framesDrawn_;
    const auto drop = [&](auto it) {
        if (it->second.copy) scaledBytes_ -= static_cast<size_t>(it->first.dw) * it->first.dh * 4;
        return scaled_.erase(it);
    };
    for (auto it = scaled_.begin(); it != scaled_.end();)
        it = it->second.lastFrame + kScaledCopyFrames < frame ? drop(it) : std::next(it);
    // Each round removes the least recently used copy, and scaledBytes_ falls with it. Entries
    // without a copy are passed over, as dropping them would free nothing.
    while (scaledBytes_ > kScaledCopyBudget) {
        auto oldest = scaled_.end();
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
            if (it->second.copy && (oldest == scaled_.end() || it->second.lastFrame < oldest->second.lastFrame))
                oldest = it;
        if (oldest == scaled_.end()) break;
        drop(oldest);
    }
}

size_t Graphics::scaledCopies() const {
    size_t n = 0;
    // Entries that only note a first sighting are not counted.
    for (const auto& [key, entry] : scaled_) n += entry.copy ? 1 : 0;
    return n;
}

void Graphics::ApplyClip() {
    if (!renderer_) return;
    // During Replay the area being repaired decides, not the clip stack. The size test leaves
    // pushed targets with their own clips.
    if (replaying_ && frames_.size() == 1) {
        const SDL_Rect r{replayClip_.x0, replayClip_.y0, replayClip_.x1 - replayClip_.x0,
                         replayClip_.y1 - replayClip_.y0};
        SDL_RenderSetClipRect(renderer_, &r);
        return;
    }
    const std::vector<RectF>& clips = frames_.back().clips;
    if (clips.empty() || clips.back().empty()) {
        // An empty clip is handled by DrawQuad: SDL reads a zero-sized rectangle as "no clipping".
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const RectF r = clips.back();
    // Rounds outwards so that partly covered pixels are kept: x = 10.4 with w = 5.2 becomes 10 to
    // 16. Record and Replay round in the same way, which keeps the marked areas in step with what
    // is drawn.
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer_, &rect);
}

// Each clip is cut by the one around it, so a nested clip can only narrow the area. It belongs to
// the current target and needs a matching PopClip.
void Graphics::PushClip(RectF rect) {
    std::vector<RectF>& clips = frames_.back().clips;
    if (rect.w < 0) rect.w = 0;
    if (rect.h < 0) rect.h = 0;
    clips.push_back(clips.empty() ? rect : clips.back().Intersect(rect));
    ApplyClip();
}

void Graphics::PopClip() {
    std::vector<RectF>& clips = frames_.back().clips;
    if (clips.empty()) {
        Log::Warning("PopClip without a matching PushClip");
        return;
    }
    clips.pop_back();
    ApplyClip();
}

// Returns a shared texture for a label, made on first use. The key holds the font name, a digest
// of the style and the full text, so a change of any of them makes a new texture. Null means no
// renderer, an empty text or a failed rendering.
TextureRef Graphics::RenderText(std::string_view utf8, const TextStyle& style) {
    if (!renderer_ || utf8.empty()) return nullptr;
    const FontAsset& font = style.font ? *style.font : FontAsset::English();
    std::string key = font.name();
    Digest h;
    h.Add(style.pixelSize);
    h.Add(style.bold);
    h.Add(style.align);
    h.Add(style.wrapWidth);
    h.Add(style.lineSpacing);
    // The colour is part of the key because it is drawn into the pixels: one text in two colours
    // takes two textures.
    h.Add(ToByte(style.color.r));
    h.Add(ToByte(style.color.g));
    h.Add(ToByte(style.color.b));
    h.Add(ToByte(style.color.a));
    key += '\x1f';
    key += std::to_string(h.h);
    key += '\x1f';
    key.append(utf8);
    if (auto it = textCache_.find(key); it != textCache_.end()) return it->second;
    SDL_Surface* surface = RenderTextSurface(utf8, style);
    if (!surface) return nullptr;
    TextureRef t = CreateTexture(surface, std::string(utf8));
    SDL_FreeSurface(surface);
    if (!t) return nullptr;
    // Recorded draws of this frame point at cached labels: they are let go only after it is drawn.
    if (textCache_.size() >= kTextCacheLimit && !recording_)
        std::erase_if(textCache_, [](const auto& entry) { return entry.second.use_count() == 1; });
    textCache_.emplace(std::move(key), t);
    return t;
}

// Only lays the text out, so it needs no open window and leaves the text cache alone.
Vec2 Graphics::MeasureText(std::string_view utf8, const TextStyle& style) {
    const TextLayout layout = LayoutText(utf8, style);
    return {static_cast<float>(layout.width), static_cast<float>(layout.height)};
}

TextureRef Graphics::CreateRenderTarget(int width, int height) {
    if (!renderer_ || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) {
        Log::Warning(std::string("Render target could not be created: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return std::make_shared<Texture>(t, width, height, "target", true, device_);
}

void Graphics::PushTarget(const TextureRef& target) {
    if (!renderer_ || !target || !target->isRenderTarget() || !target->sdl()) {
        Log::Warning("PushTarget needs a render target of this renderer");
        return;
    }
    // The stack's reference keeps the target alive until PopTarget. Its clip list starts empty, so
    // the clips of the outer target do not cut what is drawn inside.
    frames_.push_back({target, {}});
    target->Touch();
    SDL_SetRenderTarget(renderer_, target->sdl());
    ApplyClip();
}

// The window's entry is never removed. Popping returns to the outer target together with the clips
// it had.
void Graphics::PopTarget() {
    if (frames_.size() <= 1) {
        Log::Warning("PopTarget without a matching PushTarget");
        return;
    }
    frames_.pop_back();
    if (renderer_) SDL_SetRenderTarget(renderer_, frames_.back().target ? frames_.back().target->sdl() : nullptr);
    ApplyClip();
}

// Copies the view, without the bars, into a render target reduced by `factor`. It is refused while
// a frame is being recorded or a target is pushed, because the pixels would be incomplete and the
// switch back to the window would break the target stack. The caller can hand the result back
// through ReleaseCapture.
TextureRef Graphics::CaptureScreen(int factor) {
    if (!renderer_) return nullptr;
    if (frames_.size() > 1 || recording_) {
        Log::Warning("CaptureScreen while drawing a frame");
        return nullptr;
    }
    if (factor < 1) {
        Log::Warning("Capture factor " + std::to_string(factor) + " is below 1; using 1");
        factor = 1;
    }
    // A frame skipped as unchanged has no fresh back buffer to read.
    if (!drewThisFrame_) DrawFrame();
    const PixelRect v = view();
    const int w = v.w, h = v.h;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) return nullptr;
    if (!ReadWindow({v.x, v.y, w, h}, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch)) {
        Log::Warning(std::string("Screen could not be read: ") + SDL_GetError());
        SDL_FreeSurface(shot);
        return nullptr;
    }
    SDL_Texture* full = SDL_CreateTextureFromSurface(renderer_, shot);
    SDL_FreeSurface(shot);
    if (!full) return nullptr;
    SDL_SetTextureScaleMode(full, SDL_ScaleModeLinear);
    // Whole-number division with a floor of 1: a 450 by 800 view at factor 4 gives 112 by 200, and
    // a huge factor still gives one pixel.
    const int tw = std::max(1, w / factor), th = std::max(1, h / factor);
    TextureRef target;
    // Pools are kept by size, so repeated captures of an unchanged view reuse a target instead of
    // creating one.
    if (auto& pool = freeTargets_[{tw, th}]; !pool.empty()) {
        target = pool.back();
        pool.pop_back();
    } else {
        target = CreateRenderTarget(tw, th);
    }
    if (target) {
        target->Touch();
        SDL_SetRenderTarget(renderer_, target->sdl());
        // Plain copying replaces the old contents of a reused target instead of mixing with them.
        SDL_SetTextureBlendMode(full, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, full, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_DestroyTexture(full);
    ApplyClip();
    return target;
}

// Call this only when nothing draws the capture any more, since the next CaptureScreen of that
// size may overwrite it. Handing the same target back twice has no effect.
void Graphics::ReleaseCapture(const TextureRef& target) {
    if (!target || !target->isRenderTarget() || !target->sdl()) return;
    auto& pool = freeTargets_[{target->width(), target->height()}];
    if (std::find(pool.begin(), pool.end(), target) != pool.end()) return;
    // With four of a size waiting, a further one is not kept, and its texture goes with its last
    // reference.
    if (pool.size() < kPoolPerSize) pool.push_back(target);
}

size_t Graphics::pooledTargets() const {
    size_t n = 0;
    for (const auto& [size, pool] : freeTargets_) n += pool.size();
    return n;
}

// Stores the bare pointer without taking ownership, so a layer must be removed before it is
// destroyed. Adding it twice keeps one entry.
void Graphics::AddLayer(ScreenLayer* layer) {
    if (!layer || std::find(layers_.begin(), layers_.end(), layer) != layers_.end()) return;
    layers_.push_back(layer);
    dirty_ = true;
}

void Graphics::RemoveLayer(ScreenLayer* layer) {
    const auto it = std::find(layers_.begin(), layers_.end(), layer);
    if (it == layers_.end()) return;
    layers_.erase(it);
    dirty_ = true;
}

// A digest of what the world pass would draw, cheap enough to take every frame. Layers are not
// part of it, so their changes reach Render only through dirty_.
uint64_t Graphics::WorldSignature() {
    Digest h;
    h.Add(windowPixelWidth());
    h.Add(windowPixelHeight());
    h.Add(view());
    const View view = MainView();
    h.Add(view);
    for (SpriteRenderer* r : VisibleSprites(*world_)) {
        h.Add(r);
        h.Add(r->sprite);
        h.Add(r->sprite->texture.get());
        h.Add(r->sortingOrder);
        h.Add(r->color);
        h.Add(r->flipX);
        h.Add(r->flipY);
        h.Add(Planar(r->transform().localToWorldMatrix()));
    }
    return h.h;
}

// Records the background and then the sprites from back to front. It goes before the layers, so
// they end up on top.
void Graphics::DrawWorld() {
    const View view = MainView();
    const PixelRect area = this->view();
    const int w = area.w, hgt = area.h;
    // The alpha is fixed at 1 whatever the camera's colour says, because the background has to
    // cover the last frame's pixels.
    Record({}, {view.background.r, view.background.g, view.background.b, 1}, nullptr, {}, true);
    const float k = hgt / (2 * std::max(1e-6f, view.orthographicSize));
    // With k = 80, a 450 by 800 view and the eye at (1, 2), the offsets are 145 and 560, so the
    // point (1, 2) lands on the centre: 80 + 145 = 225 and -160 + 560 = 400. The negative y scale
    // here meets the one in `local`, so an unturned sprite ends with positive scales and takes
    // Emit's quick path.
    const Affine2D toScreen{k, 0, 0, -k, w * 0.5f - view.eye.x * k, hgt * 0.5f + view.eye.y * k};
    for (SpriteRenderer* r : VisibleSprites(*world_)) {
        const Sprite& s = *r->sprite;
        const Texture* tex = SpriteTexture(s);
        if (!tex) continue;
        const Vec2 size = s.worldSize();
        // The unit square (texture space, v down) onto the sprite's rectangle around its pivot (y up).
        const Affine2D local{size.x, 0, 0, -size.y, -size.x * s.pivot.x, size.y * (1 - s.pivot.y)};
        const Affine2D xf = toScreen * Planar(r->transform().localToWorldMatrix()) * local;
        RectF uv{0, 0, 1, 1};
        // A range running backwards from 1 to 0 mirrors the picture but leaves the transform
        // alone, so the sprite stays where it is.
        if (r->flipX) uv = {1, uv.y, -1, uv.h};
        if (r->flipY) uv = {uv.x, 1, uv.w, -1};
        DrawQuad(xf, r->color, tex, uv);
    }
}

// Returns the areas in which this frame differs from the last, empty if none do. Of lastCommands_
// only hashes and bounds are read: its texture pointers may belong to textures that have since
// been freed.
std::vector<Graphics::DamageRect> Graphics::Damage() const {
    // Draws found in both frames in the same order are unchanged; every other draw, old or new,
    // marks its bounds. Two unchanged draws keep their order, so an overlap whose stacking
    // changed lies inside a marked draw.
    std::unordered_multimap<uint64_t, size_t> old;
    old.reserve(lastCommands_.size());
    for (size_t i = 0; i < lastCommands_.size(); ++i) old.emplace(lastCommands_[i].hash, i);
    std::vector<bool> kept(lastCommands_.size(), false);
    std::vector<DamageRect> marked;
    size_t lastKept = 0;
    bool anyKept = false;
    for (const DrawCommand& cmd : commands_) {
        // Takes the earliest unused match after the last kept one, so matches only move forward.
        // With A, B, C before and A, C, B now, A and C match; B lies behind C and is marked, in
        // both its old and its new place.
        size_t best = SIZE_MAX;
        auto [from, to] = old.equal_range(cmd.hash);
        for (auto it = from; it != to; ++it)
            if (!kept[it->second] && (!anyKept || it->second > lastKept) && it->second < best) best = it->second;
        if (best == SIZE_MAX) {
            marked.push_back({cmd.x0, cmd.y0, cmd.x1, cmd.y1});
            continue;
        }
        kept[best] = true;
        lastKept = best;
        anyKept = true;
    }
    // Old draws without a partner have vanished, moved or changed, so what lies beneath them must
    // be drawn again.
    for (size_t i = 0; i < lastCommands_.size(); ++i)
        if (!kept[i])
            marked.push_back({lastCommands_[i].x0, lastCommands_[i].y0, lastCommands_[i].x1, lastCommands_[i].y1});
    // Overlapping areas are merged until none overlap, so no pixel is blended twice.
    std::vector<DamageRect> areas;
    for (DamageRect r : marked) {
        if (r.empty()) continue;
        // A merged rectangle is larger and may reach areas that were clear of it before, so the
        // search starts again. For example, 5 to 25 joins 0 to 10 to become 0 to 25, which then
        // also takes in 20 to 30.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < areas.size(); ++i) {
                const DamageRect& a = areas[i];
                // Strict comparisons: areas that merely share an edge have no pixel in common and
                // stay apart.
                if (a.x0 < r.x1 && r.x0 < a.x1 && a.y0 < r.y1 && r.y0 < a.y1) {
                    r = {std::min(a.x0, r.x0), std::min(a.y0, r.y0), std::max(a.x1, r.x1), std::max(a.y1, r.y1)};
                    areas.erase(areas.begin() + static_cast<long>(i));
                    merged = true;
                    break;
                }
            }
        }
        areas.push_back(r);
    }
    // Many small areas cost more in draw calls than one that covers them.
    constexpr size_t kMostAreas = 8;
    if (areas.size() > kMostAreas) {
        DamageRect all = areas.front();
        for (const DamageRect& a : areas)
            all = {std::min(all.x0, a.x0), std::min(all.y0, a.y0), std::max(all.x1, a.x1), std::max(all.y1, a.y1)};
        areas.assign(1, all);
    }
    return areas;
}

// Repeats the recorded draws in their order for each area, background first, so every layer of the
// picture beneath a change is rebuilt. Areas must not overlap, or translucent draws would be
// blended twice; Damage sees to that.
void Graphics::Replay(const std::vector<DamageRect>& areas) {
    // Each draw is clipped to the part of an area it touches (copies made on the way restore it).
    replaying_ = true;
    for (const DamageRect& area : areas) {
        for (const DrawCommand& cmd : commands_) {
            DamageRect r{std::max(area.x0, cmd.x0), std::max(area.y0, cmd.y0), std::min(area.x1, cmd.x1),
                         std::min(area.y1, cmd.y1)};
            if (r.empty()) continue;
            if (cmd.clipped) {
                r.x0 = std::max(r.x0, static_cast<int>(std::floor(cmd.clip.x)));
                r.y0 = std::max(r.y0, static_cast<int>(std::floor(cmd.clip.y)));
                r.x1 = std::min(r.x1, static_cast<int>(std::ceil(cmd.clip.x + cmd.clip.w)));
                r.y1 = std::min(r.y1, static_cast<int>(std::ceil(cmd.clip.y + cmd.clip.h)));
                if (r.empty()) continue;
            }
            replayClip_ = r;
            ApplyClip();
            // A fill with blending off replaces the old pixels. SDL_RenderClear would wipe the
            // entire window instead of this one area. Blending is switched back on for the
            // translucent fills in Emit.
            if (cmd.clear) {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, ToByte(cmd.color.r), ToByte(cmd.color.g), ToByte(cmd.color.b), 255);
                const SDL_Rect fill{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
                SDL_RenderFillRect(renderer_, &fill);
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            } else {
                Emit(cmd.xf, cmd.color, cmd.texture, cmd.uv);
            }
        }
    }
    replaying_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// One frame in three steps: record the world and the layers, work out the areas to repair, and
// replay the commands in them. `whole` asks for the full view; the method also decides so itself
// when the old pixels cannot be built on.
void Graphics::DrawRecorded(bool whole) {
    if (!renderer_ || !world_) return;
    // Cleared before any drawing, so that a change made by a layer while it draws, such as
    // AddLayer, still leads to another frame.
    dirty_ = false;
    while (frames_.size() > 1) PopTarget();
    // Clips left over from unbalanced PushClip calls must not cut this frame.
    frames_.back().clips.clear();
    SDL_SetRenderTarget(renderer_, nullptr);
    // The view is this frame's viewport: every draw below is placed in view pixels.
    const PixelRect v = view();
    const SDL_Rect viewport{v.x, v.y, v.w, v.h};
    SDL_RenderSetViewport(renderer_, &viewport);
    ApplyClip();
    commands_.clear();
    recordWidth_ = v.w;
    recordHeight_ = v.h;
    recording_ = true;
    DrawWorld();
    // Works on a copy because DrawLayer may add or remove layers, which would upset a loop over
    // layers_ itself. Layers of equal order keep the order in which they were added.
    std::vector<ScreenLayer*> layers = layers_;
    std::stable_sort(layers.begin(), layers.end(),
                     [](ScreenLayer* a, ScreenLayer* b) { return a->layerOrder() < b->layerOrder(); });
    for (ScreenLayer* layer : layers) {
        // A layer removed by an earlier one in this pass may already be destroyed, so its pointer
        // is looked up before use.
        if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) continue;
        layer->DrawLayer(*this);
        while (frames_.size() > 1) PopTarget();
        frames_.back().clips.clear();
        ApplyClip();
    }
    recording_ = false;
    const int ww = windowPixelWidth(), wh = windowPixelHeight();
    // Only the software renderer keeps the last frame's pixels in the window for sure.
    whole = whole || wholeNext_ || !software_ || ww != lastWidth_ || wh != lastHeight_ || !(v == lastView_);
    if (whole && (v.w != ww || v.h != wh)) {
        // The bars around the view: a clear covers the whole window whatever the viewport.
        SDL_SetRenderDrawColor(renderer_, kBarColor.r, kBarColor.g, kBarColor.b, kBarColor.a);
        SDL_RenderClear(renderer_);
    }
    // An unchanged frame gives no areas at all, and Replay then draws nothing.
    const std::vector<DamageRect> areas = whole ? std::vector<DamageRect>{{0, 0, v.w, v.h}} : Damage();
    Replay(areas);
    lastRedrawnPixels_ = 0;
    for (const DamageRect& a : areas) lastRedrawnPixels_ += a.area();
    // These commands become the next frame's comparison. Swapping lets both lists keep their
    // memory.
    std::swap(lastCommands_, commands_);
    commands_.clear();
    wholeNext_ = false;
    lastWidth_ = ww;
    lastHeight_ = wh;
    lastView_ = v;
    ApplyClip();
    TrimScaledCopies();
    // Replay is over, so labels held by nothing but the cache can go, which RenderText had to put
    // off while recording.
    if (textCache_.size() >= kTextCacheLimit)
        std::erase_if(textCache_, [](const auto& entry) { return entry.second.use_count() == 1; });
    drewThisFrame_ = true;
    ++framesDrawn_;
}

void Graphics::DrawFrame() { DrawRecorded(true); }

// For when the window's pixels can no longer be relied on: the next Render draws, and it draws the
// full view.
void Graphics::InvalidateWindow() {
    wholeNext_ = true;
    dirty_ = true;
}

void Graphics::Present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

void Graphics::Render() {
    // Reset before the early returns, so that EndOfFrame does not present again for a frame that
    // was skipped.
    drewThisFrame_ = false;
    if (!renderer_) return;
    const uint64_t signature = WorldSignature();
    // dirty_ alone is enough to draw, as the signature knows nothing of layers, changed pixels or
    // a lost window picture.
    if (!dirty_ && signature == lastSignature_) return;
    lastSignature_ = signature;
    DrawRecorded(false);
}

void Graphics::EndOfFrame() {
    if (drewThisFrame_) Present();
}

// Draws a full frame first, so the file shows the present state even if Render skipped. Unlike
// CaptureScreen it reads the entire window, bars included.
bool Graphics::SaveScreenshot(const std::string& path) {
    if (!renderer_) {
        Log::Warning("Screenshot needs an open window: " + path);
        return false;
    }
    DrawFrame();
    const int w = windowPixelWidth(), h = windowPixelHeight();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) return false;
    bool ok = ReadWindow({0, 0, w, h}, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) Log::Warning("Screenshot could not be written: " + path + " (" + SDL_GetError() + ")");
    SDL_FreeSurface(shot);
    return ok;
}

// x and y are view pixels, moved by the view's corner before reading. Without a renderer, or when
// the read fails, a default Pixel comes back.
Pixel Graphics::ReadPixel(int x, int y) {
    Pixel p;
    if (!renderer_) return p;
    const PixelRect view = this->view();
    Uint32 v = 0;
    if (!ReadWindow({view.x + x, view.y + y, 1, 1}, SDL_PIXELFORMAT_ARGB8888, &v, 4)) return p;
    // Unpacks ARGB: 0xFF102030 gives r = 0x10, g = 0x20, b = 0x30 and a = 0xFF.
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
            static_cast<uint8_t>(v >> 24)};
}

// Reads a render target row by row from the top. Other textures give an empty list, because SDL
// reads pixels back only from the current target.
std::vector<Pixel> Graphics::ReadTexture(const Texture& texture) {
    std::vector<Pixel> out;
    if (!renderer_ || !texture.isRenderTarget() || !texture.sdl()) return out;
    std::vector<Uint32> raw(static_cast<size_t>(texture.width()) * texture.height());
    SDL_SetRenderTarget(renderer_, texture.sdl());
    const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, raw.data(), texture.width() * 4);
    // Restored before `rc` is checked, so a failed read does not leave later draws going into this
    // texture.
    SDL_SetRenderTarget(renderer_, frames_.back().target ? frames_.back().target->sdl() : nullptr);
    ApplyClip();
    if (rc != 0) return out;
    out.reserve(raw.size());
    for (Uint32 v : raw)
        out.push_back({static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                       static_cast<uint8_t>(v >> 24)});
    return out;
}

}  // namespace zuv
