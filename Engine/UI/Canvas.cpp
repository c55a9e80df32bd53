#include "Engine/UI/Canvas.h"

#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/CanvasRenderer.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/RectTransform.h"

namespace zuv {

// ---- UIScreen ----

Vec2 UIScreen::Size() {
    World* w = World::CurrentOrNull();
    if (!w) return {450, 800};
    UIScreen& s = w->Service<UIScreen>();
    if (s.provider_) {
        if (!s.provided_ || s.providedFrame_ != w->clock.frameCount) {
            s.providedSize_ = s.provider_();
            s.providedFrame_ = w->clock.frameCount;
            s.provided_ = true;
        }
        const Vec2 v = s.providedSize_;
        if (v.x > 0 && v.y > 0) return v;
    }
    if (auto* g = w->FindService<Graphics>(); g && g->isOpen()) {
        const PixelRect view = g->view();
        const Vec2 v{static_cast<float>(view.w), static_cast<float>(view.h)};
        if (v.x > 0 && v.y > 0) return v;
    }
    return s.size_;
}

void UIScreen::SetSize(Vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) World::Current().Service<UIScreen>().size_ = pixels;
}

void UIScreen::SetSizeProvider(std::function<Vec2()> provider) {
    UIScreen& s = World::Current().Service<UIScreen>();
    s.provider_ = std::move(provider);
    // Drops the old provider's answer, which would otherwise last until the frame number changes.
    s.provided_ = false;
}

// ---- Canvas ----

void Canvas::Awake() {
    RectTransform::Of(gameObject());
    EventSystem::current().Register(this);
    World::Current().Service<CanvasRenderer>();
}

bool Canvas::isRootCanvas() const {
    for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (const Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    // Starts from this canvas and keeps overwriting, so the outermost enabled ancestor wins, not
    // the nearest.
    Canvas* found = const_cast<Canvas*>(this);
    for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // Looked up on the root, so a scaler on a nested canvas has no effect.
    const auto* scaler = root->GetComponent<CanvasScaler>();
    return scaler ? scaler->ScaleFactorFor(UIScreen::Size()) : 1.0f;
}

Vec2 Canvas::size() const { return UIScreen::Size() / scaleFactor(); }

void Canvas::ForceUpdateCanvases() {
    if (World::CurrentOrNull()) EventSystem::current().UpdateLayouts();
}

void Canvas::BringToFront(GameObject* g) {
    for (; g && g->parent(); g = g->parent()) {
        if (const Canvas* c = g->GetComponent<Canvas>(); c && c->enabled() && c->isLayer()) return;
        g->SetAsLastSibling();
    }
}

// ---- CanvasScaler ----

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    // Keeps zero out of the divisions and logarithms below, and out of the division in
    // `Canvas::size`.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float sx = screen.x / referenceResolution.x;
    const float sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    const float m = Mathf::Clamp01(matchWidthOrHeight);
    // Averaging logarithms makes doubling and halving cancel out. A 2160x960 screen against
    // 1080x1920 gives sx = 2 and sy = 0.5; at m = 0.5 the logs 1 and -1 meet at 0, a factor of 1,
    // where a plain average would give 1.25.
    return std::exp2(Mathf::Lerp(std::log2(sx), std::log2(sy), m));
}

// ---- CanvasGroup ----

namespace {
template <class F>
void ForEachGroup(const GameObject* g, F&& f) {
    for (; g; g = g->parent()) {
        bool stop = false;
        std::vector<CanvasGroup*> groups;
        g->GetComponents(groups);
        for (CanvasGroup* cg : groups) {
            if (!cg->enabled()) continue;
            if (!f(*cg)) return;
            // Acted on after the loop, so other enabled groups on the same object still count
            // whatever their order.
            stop = stop || cg->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* g) {
    float a = 1;
    ForEachGroup(g, [&](const CanvasGroup& cg) {
        a *= cg.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* g) {
    bool ok = true;
    // The assignment is also the callback's result, so the first group that refuses ends the walk
    // with `ok` false.
    ForEachGroup(g, [&](const CanvasGroup& cg) { return ok = cg.blocksRaycasts; });
    return ok;
}

bool CanvasGroup::AllowsInteraction(const GameObject* g) {
    bool ok = true;
    ForEachGroup(g, [&](const CanvasGroup& cg) { return ok = cg.interactable; });
    return ok;
}

}  // namespace zuv
