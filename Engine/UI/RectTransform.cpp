/*
 * Works out where a UI rect lies, from its anchors, pivot and offsets up to screen pixels. rect()
 * gives the size around the pivot, localToCanvas() chains the maps of the parents, and
 * canvasRect() and screenRect() build on both. Nothing is cached here: each call walks up the
 * parents again, so a changed field shows in the next call.
 */
#include "Engine/UI/RectTransform.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/LayoutGroup.h"

namespace zuv {
namespace {

// A root canvas's rect covers the canvas; its transform and anchors are ignored.
Canvas* RootCanvasOn(const GameObject* g) {
    Canvas* c = g->GetComponent<Canvas>();
    return (c && c->enabled() && c->isRootCanvas()) ? c : nullptr;
}

}  // namespace

RectTransform* RectTransform::parentRect() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* rt = p->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // The walk doesn't stop at the first hit, so the topmost enabled canvas wins over nested ones.
    for (const GameObject* g = gameObject(); g; g = g->parent())
        if (Canvas* c = g->GetComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

UIRect RectTransform::ParentRectInParentSpace() const {
    if (RectTransform* p = parentRect()) return p->rect();
    const Vec2 screen = UIScreen::Size();
    return {0, 0, screen.x, screen.y};
}

UIRect RectTransform::rect() const {
    if (Canvas* c = RootCanvasOn(gameObject())) {
        const Vec2 s = c->size();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
    const UIRect parent = ParentRectInParentSpace();
    const Vec2 span{parent.width * (anchorMax.x - anchorMin.x), parent.height * (anchorMax.y - anchorMin.y)};
    // A parent 200 wide, anchors 0.25 to 0.75 and a size delta of 10 give 100 + 10 = 110; with
    // pivot 0.5 the rect starts at x = -55.
    const Vec2 s = span + sizeDelta;
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const UIRect parent = ParentRectInParentSpace();
    // Solves rect()'s sum for the size delta: a size of 150 in a parent 200 wide with anchors 0 to
    // 1 needs -50.
    Axis(sizeDelta, axis) = size - Axis(parent.size(), axis) * (Axis(anchorMax, axis) - Axis(anchorMin, axis));
}

UIAffine RectTransform::localToCanvas() const {
    if (Canvas* c = RootCanvasOn(gameObject())) {
        const Vec2 s = c->size();
        // Moves the origin from the pivot to the canvas's bottom left corner and ends the
        // recursion.
        return {{1, 1}, {pivot.x * s.x, pivot.y * s.y}};
    }
    const UIRect parent = ParentRectInParentSpace();
    const Vec2 refMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    const Vec2 refMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    const Vec2 pivotPos{refMin.x + (refMax.x - refMin.x) * pivot.x + anchoredPosition.x,
                        refMin.y + (refMax.y - refMin.y) * pivot.y + anchoredPosition.y};
    const Transform& t = transform();
    const UIAffine local{{t.localScale.x, t.localScale.y}, pivotPos + t.localPosition.xy()};
    RectTransform* p = parentRect();
    return p ? p->localToCanvas().Then(local) : local;
}

UIRect RectTransform::canvasRect() const { return localToCanvas().Apply(rect()); }

UIRect RectTransform::screenRect() const {
    const UIRect r = canvasRect();
    Canvas* c = rootCanvas();
    const float sf = c ? c->scaleFactor() : 1.0f;
    const float screenH = UIScreen::Size().y;
    // The y axis flips, so the rect's upper edge becomes its y: on a screen 1080 high at scale 2,
    // an upper edge at 30 lands at 1020.
    return {r.x * sf, screenH - r.yMax() * sf, r.width * sf, r.height * sf};
}

void RectTransform::ForceRebuildLayout() { LayoutRebuilder::ForceRebuildLayoutImmediate(this); }

RectTransform* RectTransform::Of(GameObject* g) {
    if (!g) return nullptr;
    if (auto* rt = g->GetComponent<RectTransform>()) return rt;
    return g->AddComponent<RectTransform>();
}

GameObject* CreateUIObject(std::string name, GameObject* parent) {
    GameObject* g = GameObject::Create(std::move(name), parent);
    g->AddComponent<RectTransform>();
    return g;
}

}  // namespace zuv
