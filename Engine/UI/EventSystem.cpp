/*
 * Turns each frame's mouse state into calls on UI components. PreUpdate first refreshes stale
 * layouts, so that hit tests see current rects, then runs press, move and release in that order,
 * and the keyboard last. A press raycasts once and resolves its handlers by walking up from the
 * hit object; `press_`, `click_`, `drag_`, `pressCanvas_` and `data_` carry the result through
 * later frames until the release clears the handlers and the data. Raycasts walk the same layers
 * and graphics as drawing does, but backwards, so the topmost comes first.
 */
#include "Engine/UI/EventSystem.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/World.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectTransform.h"

namespace zuv {
namespace {

// Handlers count only on active, enabled behaviours.
bool Receives(const Component* c) {
    // A component that is not a Behaviour has no enabled state to check, so it counts as
    // receiving.
    const auto* b = dynamic_cast<const Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
}

/// The first component implementing I on `g` or its nearest ancestor that has one.
template <class I>
Component* FindHandler(GameObject* g) {
    for (; g; g = g->parent())
        for (const auto& c : g->components())
            if (dynamic_cast<I*>(c.get()) && Receives(c.get())) return c.get();
    return nullptr;
}

// Checks the stored handler again at each dispatch, because it may have been disabled or destroyed
// since the press. It also gives null when the component lacks I, so a click-only handler held in
// `press_` gets no OnPointerDown.
template <class I>
I* As(const Ref<Component>& r) {
    Component* c = r.Get();
    return (c && Receives(c)) ? dynamic_cast<I*>(c) : nullptr;
}

GameObject* OwnerOf(const Ref<Component>& r) {
    Component* c = r.Get();
    return c ? c->gameObject() : nullptr;
}

// Walks a layer's subtree in drawing order, leaving out inactive objects and nested layers.
void Collect(GameObject* g, Canvas* layer, std::vector<Graphic*>& out) {
    if (!g->activeInHierarchy()) return;
    // The `c != layer` test lets the walk enter the layer it starts from; any other enabled layer
    // below is collected on its own, and its graphics would otherwise appear twice.
    if (auto* c = g->GetComponent<Canvas>(); c && c != layer && c->enabled() && c->isLayer()) return;
    std::vector<Graphic*> own;
    g->GetComponents(own);
    // An object's own graphics go before its children's, so children lie on top. A disabled
    // graphic is left out, but the walk still goes on to its children.
    for (Graphic* gr : own)
        if (gr->enabled()) out.push_back(gr);
    for (size_t i = 0; i < g->childCount(); ++i) Collect(g->GetChild(i), layer, out);
}

}  // namespace

GameObject* RaycastResult::gameObject() const { return graphic ? graphic->gameObject() : nullptr; }

EventSystem::EventSystem() : world_(&World::Current()) { world_->AddSystem(this); }

EventSystem::~EventSystem() { world_->RemoveSystem(this); }

EventSystem& EventSystem::current() { return World::Current().Service<EventSystem>(); }

void EventSystem::Register(Canvas* c) {
    // A second entry for the same canvas would make its graphics be collected twice.
    for (const auto& r : canvases_)
        if (r.Get() == c) return;
    canvases_.emplace_back(c);
}

void EventSystem::Unregister(Canvas* c) {
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return r.Get() == c; });
}

std::vector<Canvas*> EventSystem::Layers() const {
    std::vector<Canvas*> out;
    for (const auto& r : canvases_)
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && c->isLayer()) out.push_back(c);
    // Stability matters: canvases with equal sorting order keep their registration order, so the
    // later one lies on top.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        return a->effectiveSortingOrder() < b->effectiveSortingOrder();
    });
    return out;
}

void EventSystem::CollectGraphics(Canvas* layer, std::vector<Graphic*>& out) {
    Collect(layer->gameObject(), layer, out);
}

void EventSystem::UpdateLayouts(bool force) {
    // Drops the records of canvases that no longer exist.
    std::erase_if(laidOut_, [](const auto& entry) { return !entry.first; });
    for (const auto& r : canvases_) {
        Canvas* c = r.Get();
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        RectTransform* root = RectTransform::Of(c->gameObject());
        auto entry = std::find_if(laidOut_.begin(), laidOut_.end(), [c](const auto& e) { return e.first.Get() == c; });
        if (!force && entry != laidOut_.end() && entry->second == LayoutRebuilder::InputDigest(root)) continue;
        LayoutRebuilder::ForceRebuildLayoutImmediate(root);
        // The layout's own results are part of its inputs: the digest is taken after it ran.
        const uint64_t digest = LayoutRebuilder::InputDigest(root);
        if (entry != laidOut_.end())
            entry->second = digest;
        else
            laidOut_.emplace_back(c, digest);
    }
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) const {
    std::vector<RaycastResult> hits;
    const std::vector<Canvas*> layers = Layers();
    const float screenH = UIScreen::Size().y;
    std::vector<Graphic*> graphics;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        Canvas* layer = *it;
        const float sf = layer->scaleFactor();
        // Screen y runs down and canvas y runs up. At scale 2 on a 1080-pixel-high screen, (400,
        // 280) becomes (200, 400).
        const Vec2 p{screen.x / sf, (screenH - screen.y) / sf};
        graphics.clear();
        CollectGraphics(layer, graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic* gr = *g;
            if (!gr->raycastTarget || !gr->HitTest(p)) continue;
            // One group that does not block is enough to skip the graphic, and the search goes on
            // to what lies beneath it.
            if (!CanvasGroup::AllowsRaycasts(gr->gameObject())) continue;
            hits.push_back({gr, layer});
        }
    }
    return hits;
}

RaycastResult EventSystem::Raycast(Vec2 screen) const {
    std::vector<RaycastResult> all = RaycastAll(screen);
    return all.empty() ? RaycastResult{} : all.front();
}

bool EventSystem::IsPointerOverGameObject() const { return Raycast(Input::mousePosition()).graphic != nullptr; }

void EventSystem::SetSelectedGameObject(GameObject* g) {
    GameObject* old = selected_.Get();
    if (old == g) return;
    // Stored before the callbacks run, so a deselect handler sees the new selection and can
    // replace it. Disabled handlers are still told of the deselection, whereas OnSelect goes only
    // to those that can receive.
    selected_ = g;
    if (old)
        for (const auto& c : old->components())
            if (auto* h = dynamic_cast<ISelectHandler*>(c.get())) h->OnDeselect();
    // A deselect handler may have selected something else meanwhile.
    if (selected_.Get() != g || !g) return;
    for (const auto& c : g->components())
        if (auto* h = dynamic_cast<ISelectHandler*>(c.get()); h && Receives(c.get())) h->OnSelect();
}

Vec2 EventSystem::ToCanvasPoint(Vec2 screen) const {
    Canvas* c = pressCanvas_.Get();
    const float sf = c ? c->scaleFactor() : 1.0f;
    return {screen.x / sf, (UIScreen::Size().y - screen.y) / sf};
}

// A difference needs no screen height, only the flipped sign: 20 pixels down at scale 2 gives a y
// of -10.
Vec2 EventSystem::ToCanvasDelta(Vec2 pixels) const {
    Canvas* c = pressCanvas_.Get();
    const float sf = c ? c->scaleFactor() : 1.0f;
    return {pixels.x / sf, -pixels.y / sf};
}

void EventSystem::PreUpdate() {
    UpdateLayouts(false);
    const Vec2 pos = Input::mousePosition();
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (down) {
        if (pressActive_) ProcessRelease(lastPosition_);  // the release of the last press was lost
        ProcessPress(pos);
    }
    // When press and release fall in the same frame all three steps run, so a quick tap still
    // clicks. Moving before releasing delivers the last stretch of a drag ahead of its end.
    if (pressActive_) ProcessMove(pos);
    if (up && pressActive_) ProcessRelease(pos);
    ProcessKeyboard();
}

void EventSystem::ProcessPress(Vec2 pos) {
    const RaycastResult hit = Raycast(pos);
    GameObject* over = hit.gameObject();
    // Kept for the whole press, so later positions and deltas stay in this canvas's units even
    // when the pointer leaves it.
    pressCanvas_ = hit.canvas;
    data_ = PointerEventData{};
    data_.position = data_.pressPosition = pos;
    data_.canvasPosition = ToCanvasPoint(pos);
    data_.pointerEnter = over;
    data_.eligibleForClick = true;
    pressActive_ = true;
    lastPosition_ = pos;

    // Pressing anything but the selected object (or nothing) clears the selection first.
    Component* selectHandler = FindHandler<ISelectHandler>(over);
    if (!selectHandler || selectHandler->gameObject() != selected_.Get()) SetSelectedGameObject(nullptr);

    Component* downHandler = FindHandler<IPointerDownHandler>(over);
    click_ = FindHandler<IPointerClickHandler>(over);
    // Without a down handler the click handler stands in as the pressed component, so that a drag
    // can still cancel it.
    press_ = downHandler ? downHandler : click_.Get();
    drag_ = FindHandler<IDragHandler>(over);
    data_.pointerPress = OwnerOf(press_);
    data_.pointerDrag = OwnerOf(drag_);
    if (auto* h = As<IPointerDownHandler>(press_)) h->OnPointerDown(data_);
}

void EventSystem::ProcessMove(Vec2 pos) {
    const Vec2 pixelDelta = pos - lastPosition_;
    const bool moved = pixelDelta.x != 0 || pixelDelta.y != 0;
    lastPosition_ = pos;
    data_.position = pos;
    data_.canvasPosition = ToCanvasPoint(pos);
    data_.delta = ToCanvasDelta(pixelDelta);
    // A pointer at rest sends no OnDrag, and neither does a press that found no drag handler.
    if (!moved || !drag_.Get()) return;

    // Distance is taken from the press point, not the last frame, so slow movement adds up. At a
    // threshold of 10, a press at (100, 100) starts dragging at (106, 108).
    if (!data_.dragging && (pos - data_.pressPosition).Length() >= pixelDragThreshold) {
        data_.dragging = true;
        if (auto* h = FindHandler<IBeginDragHandler>(OwnerOf(drag_)))
            dynamic_cast<IBeginDragHandler*>(h)->OnBeginDrag(data_);
        // A drag taken by another object cancels the press: no click follows.
        if (press_.Get() && press_.Get() != drag_.Get()) {
            // The up call is sent here because clearing `press_` keeps ProcessRelease from sending
            // it later. When one component handles both press and drag, the press survives and a
            // click may still follow.
            if (auto* up = As<IPointerUpHandler>(press_)) up->OnPointerUp(data_);
            data_.eligibleForClick = false;
            press_.Reset();
            data_.pointerPress = nullptr;
        }
    }
    if (data_.dragging)
        if (auto* h = As<IDragHandler>(drag_)) h->OnDrag(data_);
}

void EventSystem::ProcessRelease(Vec2 pos) {
    data_.position = pos;
    data_.canvasPosition = ToCanvasPoint(pos);
    if (auto* h = As<IPointerUpHandler>(press_)) h->OnPointerUp(data_);
    // A new raycast finds what lies under the release. The click needs the same click handler
    // component, not the same graphic, so pressing a button's label and releasing on its
    // background still counts.
    const RaycastResult hit = Raycast(pos);
    Component* releasedOn = FindHandler<IPointerClickHandler>(hit.gameObject());
    if (press_.Get() && data_.eligibleForClick && releasedOn && releasedOn == click_.Get())
        if (auto* h = As<IPointerClickHandler>(click_)) h->OnPointerClick(data_);
    if (data_.dragging)
        if (auto* h = FindHandler<IEndDragHandler>(OwnerOf(drag_)))
            dynamic_cast<IEndDragHandler*>(h)->OnEndDrag(data_);
    // Cleared only after the handlers above have run, since they are given `data_` by reference.
    pressActive_ = false;
    press_.Reset();
    click_.Reset();
    drag_.Reset();
    data_ = PointerEventData{};
}

// Runs after the pointer steps, so a press that moves the focus already decides which field gets
// this frame's text.
void EventSystem::ProcessKeyboard() {
    GameObject* g = selected_.Get();
    if (!g) return;
    if (auto* field = g->GetComponent<InputField>(); field && field->isFocused()) field->ProcessKeyboard();
}

}  // namespace zuv
