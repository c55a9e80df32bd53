#pragma once
// Routes the pointer and the keyboard to the UI, once a frame before the behaviours run.
// A press goes to the topmost raycast target under the pointer (layers by sorting order,
// then later siblings over earlier ones) whose canvas groups all block raycasts; its
// handlers are found on the hit object or its nearest ancestor that has them. A click needs
// a press and a release on the same handler. A drag begins once the pointer has moved
// `pixelDragThreshold` pixels from the press. The selected input field gets the typed text.
#include <cstdint>
#include <utility>
#include <vector>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/EventInterfaces.h"

namespace zuv {

class Canvas;
class Component;
class GameObject;
class Graphic;

struct RaycastResult {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    GameObject* gameObject() const;
};

class EventSystem : public WorldService, public EngineSystem {
public:
    EventSystem();
    ~EventSystem() override;

    /// The current world's event system, made on first use.
    static EventSystem& current();

    float pixelDragThreshold = 10;

    int order() const override { return 100; }
    void PreUpdate() override;

    /// Every raycast target under a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(Vec2 screenPosition) const;
    /// The topmost one, if any.
    RaycastResult Raycast(Vec2 screenPosition) const;
    /// Whether a blocking UI element lies under the pointer now (world taps check this).
    bool IsPointerOverGameObject() const;

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* g);

    /// Root and override-sorting canvases in drawing order (bottom first).
    std::vector<Canvas*> Layers() const;
    /// The active graphics of one layer in drawing order, nested layers left out.
    static void CollectGraphics(Canvas* layer, std::vector<Graphic*>& out);
    /// Lays out every root canvas: before routing each frame the event system does it for
    /// the canvases whose layout inputs changed since their last layout; `force` does all.
    void UpdateLayouts(bool force = true);

    // Called by canvases as they are enabled and disabled.
    void Register(Canvas* c);
    void Unregister(Canvas* c);

private:
    void ProcessPress(Vec2 pos);
    void ProcessMove(Vec2 pos);
    void ProcessRelease(Vec2 pos);
    void ProcessKeyboard();
    Vec2 ToCanvasDelta(Vec2 pixelDelta) const;
    Vec2 ToCanvasPoint(Vec2 screen) const;

    World* world_;
    std::vector<Ref<Canvas>> canvases_;
    Ref<GameObject> selected_;
    /// Each root canvas's layout inputs as its last layout left them.
    std::vector<std::pair<Ref<Canvas>, uint64_t>> laidOut_;

    // The pointer's press, while the button is held.
    bool pressActive_ = false;
    PointerEventData data_;
    Ref<Component> press_, click_, drag_;
    Ref<Canvas> pressCanvas_;
    Vec2 lastPosition_{};
};

}  // namespace zuv
