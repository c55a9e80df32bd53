#pragma once
// What a player's pointer and eye meet on the screen: the button a press at a point reaches,
// the graphic drawn topmost at a point, and whether a widget lies inside the view.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/UIQuery.h"

namespace zuv::test {

/// The object a press at `screen` is handled by (the button above the topmost raycast target),
/// or the topmost target itself when no button holds it.
inline GameObject* PressedAt(Vec2 screen) {
    GameObject* hit = EventSystem::current().Raycast(screen).gameObject();
    for (GameObject* g = hit; g; g = g->parent())
        if (g->GetComponent<Button>()) return g;
    return hit;
}

/// The graphic drawn last at `screen`, whether or not it takes presses; with `counts`, the last
/// of those it accepts.
inline GameObject* DrawnTopmostAt(Vec2 screen, const std::function<bool(const Graphic&)>& counts = nullptr) {
    GameObject* top = nullptr;
    std::vector<Graphic*> graphics;
    for (Canvas* layer : EventSystem::current().Layers()) {
        const float sf = layer->scaleFactor();
        const Vec2 p{screen.x / sf, (UIScreen::Size().y - screen.y) / sf};
        graphics.clear();
        EventSystem::CollectGraphics(layer, graphics);
        for (Graphic* g : graphics)
            if (g->EffectiveColor().a > 0 && g->HitTest(p) && (!counts || counts(*g))) top = g->gameObject();
    }
    return top;
}

inline bool IsWithin(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

inline std::string PathOf(const GameObject* g) {
    std::string path;
    for (; g; g = g->parent()) path = path.empty() ? g->name : g->name + "/" + path;
    return path.empty() ? "<nothing>" : path;
}

/// Whether a screen rect lies inside the view (`size` pixels from the origin), to a pixel.
inline bool InsideView(const UIRect& r, Vec2 size) {
    constexpr float kSlack = 0.5f;
    return r.x >= -kSlack && r.y >= -kSlack && r.xMax() <= size.x + kSlack && r.yMax() <= size.y + kSlack;
}

}  // namespace zuv::test
