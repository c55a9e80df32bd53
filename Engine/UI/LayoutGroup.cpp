/*
 * Works out how large UI rects want to be and places the children of rows and columns. A rebuild
 * walks a subtree once per axis; at each rect a fitter may first resize it, then its layout group
 * places the children, then the walk goes down to them. The sizes come from `LayoutUtility`, which
 * asks a nested group, which measures its own children the same way, so one question can run down
 * several levels. Results go straight into the `RectTransform` fields, and later steps read them
 * back, which makes the order of steps part of the result. `InputDigest` walks the subtree without
 * changing it, so that two states can be compared.
 */
#include "Engine/UI/LayoutGroup.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Engine/Core/Digest.h"
#include "Engine/Core/GameObject.h"
#include "Engine/UI/ContentSizeFitter.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutElement.h"
#include "Engine/UI/RectTransform.h"

namespace zuv {
namespace {

// A disabled component counts as absent, so callers fall through to the next source of a size.
template <class T>
T* EnabledOn(const GameObject* g) {
    T* c = g->GetComponent<T>();
    return (c && c->enabled()) ? c : nullptr;
}

// Gives -1 when there is no element, the same as an unset field, so callers need one test, `v >=
// 0`. Zero is therefore a real override, not "unset".
float ElementValue(const LayoutElement* e, int axis, float LayoutElement::*w, float LayoutElement::*h) {
    return e ? (axis == 0 ? e->*w : e->*h) : -1;
}

float Padding(const RectOffset& p, int axis) { return axis == 0 ? p.left + p.right : p.top + p.bottom; }

}  // namespace

// ---- LayoutUtility ----

float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
    const GameObject* g = rt->gameObject();
    const float v = ElementValue(EnabledOn<LayoutElement>(g), axis, &LayoutElement::minWidth, &LayoutElement::minHeight);
    if (v >= 0) return v;
    if (auto* group = EnabledOn<LayoutGroup>(g)) return group->MinSize(axis);
    // Graphics are not asked for a minimum: a label without an override or a group reports 0 here
    // and can be shrunk to nothing by a controlling parent.
    return 0;
}

float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
    const GameObject* g = rt->gameObject();
    // The minimum is a floor under each source below: a minimum of 50 with a preferred override of
    // 30 gives 50. `SetLayout` counts on preferred not being below minimum when it interpolates
    // between them.
    const float min = GetMinSize(rt, axis);
    const float v = ElementValue(EnabledOn<LayoutElement>(g), axis, &LayoutElement::preferredWidth,
                                 &LayoutElement::preferredHeight);
    if (v >= 0) return std::max(min, v);
    if (auto* group = EnabledOn<LayoutGroup>(g)) return std::max(min, group->PreferredSize(axis));
    std::vector<Graphic*> graphics;
    g->GetComponents(graphics);
    // The first enabled graphic that reports a size wins. For a wrapped `Text` the height depends
    // on the rect's current width, so the y axis must be asked after the x axis has been applied.
    for (Graphic* gr : graphics)
        if (gr->enabled() && gr->HasPreferredSize()) return std::max(min, gr->PreferredSize(axis));
    return min;
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
    const GameObject* g = rt->gameObject();
    const float v = ElementValue(EnabledOn<LayoutElement>(g), axis, &LayoutElement::flexibleWidth,
                                 &LayoutElement::flexibleHeight);
    if (v >= 0) return v;
    if (auto* group = EnabledOn<LayoutGroup>(g)) return group->FlexibleSize(axis);
    return 0;
}

// ---- LayoutGroup ----

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    const GameObject* g = gameObject();
    for (size_t i = 0; i < g->childCount(); ++i) {
        GameObject* c = g->GetChild(i);
        if (!c->activeSelf()) continue;
        auto* rt = c->GetComponent<RectTransform>();
        if (!rt) continue;
        // An ignored child keeps whatever position and size it has. A disabled `LayoutElement`
        // does not count, so its `ignoreLayout` has no effect.
        if (auto* e = EnabledOn<LayoutElement>(c); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // Relies on `TextAnchor` listing three columns for each of three rows. `MiddleRight` is 5: 5 %
    // 3 = 2 gives 1 on x (right), 5 / 3 = 1 gives 0.5 on y (middle).
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    const float required = requiredWithoutPadding + Padding(padding, axis);
    const float available = Axis(RectTransform::Of(gameObject())->rect().size(), axis);
    // May be negative when the block is longer than the rect; a centred block then sticks out
    // equally past both padded edges. With a width of 200, padding of 10 on each side and a
    // centred block of 100, the surplus is 80 and the start is 10 + 40 = 50.
    const float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    // Must be read before the anchors change below: the rect's size is the anchors' span plus
    // `sizeDelta`, so collapsing the anchors first would lose the span of a stretched child.
    if (size < 0) size = Axis(child->rect().size(), axis);
    // Anchor the child to the left (x) or top (y) edge, then place its pivot.
    const float p = Axis(child->pivot, axis);
    if (axis == 0) {
        // With both anchors on one point the span is zero, so `sizeDelta` is the size itself.
        child->anchorMin.x = child->anchorMax.x = 0;
        child->sizeDelta.x = size;
        child->anchoredPosition.x = pos + size * p;
    } else {
        child->anchorMin.y = child->anchorMax.y = 1;
        child->sizeDelta.y = size;
        // Canvas y points up while `pos` counts down from the top, hence the signs. The pivot lies
        // `size * (1 - p)` below the child's top edge: pos 10, size 40 and pivot 0.5 give -10 - 20
        // = -30.
        child->anchoredPosition.y = -pos - size * (1 - p);
    }
}

// ---- HorizontalOrVerticalLayoutGroup ----

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    Sizes s;
    if (control) {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        // A child whose size is not controlled asks for exactly what it has now, so it has no
        // range to shrink in. Its flexibility stays 0 unless expansion is forced below, and then
        // it widens the child's cell, not the child.
        s.min = s.preferred = Axis(child->rect().size(), axis);
    }
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Calc(int axis) const {
    // True when the axis is the one the children follow each other on: x for a row, y for a
    // column. Sizes add up along it, and the largest child decides across it.
    const bool along = (axis == 1) == vertical_;
    const std::vector<RectTransform*> children = LayoutChildren();
    const float pad = Padding(padding, axis);
    Sizes total{pad, pad, 0};
    for (RectTransform* c : children) {
        const Sizes s = ChildSizes(c, axis);
        if (along) {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        } else {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        }
    }
    // The loop added a spacing after each child, but n children have n - 1 gaps. Two children of
    // 50 and 70 with spacing 10 and a total padding of 20 give 20 + 60 + 80 - 10 = 150. An empty
    // group had none added, so it keeps just its padding.
    if (along && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    std::vector<RectTransform*> children = LayoutChildren();
    // Only the order of placement is reversed; the alignment of the block stays as set.
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    const float size = Axis(RectTransform::Of(gameObject())->rect().size(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment = AlignmentOnAxis(axis);

    if ((axis == 1) != vertical_) {
        // Across the flow: each child fills or aligns within the inner size.
        const float inner = size - Padding(padding, axis);
        for (RectTransform* c : children) {
            const Sizes s = ChildSizes(c, axis);
            // Flexibility lifts the upper limit from the preferred size to the rect's. With an
            // inner size of 100, a minimum of 20 and a preferred size of 60, the child gets 60, or
            // 100 if it is flexible.
            const float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            const float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(c, axis, start, required);
            } else {
                // `start` aligned the cell within the rect; this aligns the unchanged child within
                // its cell, which is larger when the child is expanded.
                const float offsetInCell = (required - Axis(c->rect().size(), axis)) * alignment;
                SetChildAlongAxis(c, axis, start + offsetInCell);
            }
        }
        return;
    }

    // Along the flow: children one after another, shrunk towards their minimum or grown by flexibility.
    const Sizes total = Calc(axis);
    float pos = axis == 0 ? padding.left : padding.top;
    // Leftover space moves the block only when no child can take it up. The totals from `Calc`
    // include padding and `StartOffset` adds it again, so it is taken off here.
    if (total.flexible == 0 && total.preferred < size) pos = StartOffset(axis, total.preferred - Padding(padding, axis));
    float lerp = 0;
    // 0 places children at their minimum, 1 at their preferred size: a minimum of 100, a preferred
    // size of 200 and a rect of 150 give 0.5. The test avoids dividing by zero; when the totals
    // are equal, either end of the range is the same.
    if (total.min != total.preferred) lerp = Mathf::Clamp01((size - total.min) / (total.preferred - total.min));
    float perFlexible = 0;
    // Space beyond the preferred total is shared by weight: 300 available, 200 preferred and
    // weights 1 and 3 give 25 per unit, so the children gain 25 and 75.
    if (size > total.preferred && total.flexible > 0) perFlexible = (size - total.preferred) / total.flexible;
    for (RectTransform* c : children) {
        const Sizes s = ChildSizes(c, axis);
        const float childSize = Mathf::Lerp(s.min, s.preferred, lerp) + s.flexible * perFlexible;
        if (control) {
            SetChildAlongAxis(c, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - Axis(c->rect().size(), axis)) * alignment;
            SetChildAlongAxis(c, axis, pos + offsetInCell);
        }
        // Advances by the cell, not by the child's own size, so the next child starts after the
        // whole share even when this one doesn't fill it.
        pos += childSize + spacing;
    }
}

// ---- LayoutRebuilder ----

namespace {

// Sizes a rect from its own content: the question goes to this same rect, so usually to the layout
// group or graphic beside the fitter. The modes not tested here leave the size alone.
void Fit(RectTransform* rt, int axis) {
    auto* fitter = EnabledOn<ContentSizeFitter>(rt->gameObject());
    if (!fitter) return;
    const auto mode = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
    if (mode == ContentSizeFitter::FitMode::MinSize)
        rt->SetSizeWithCurrentAnchors(axis, LayoutUtility::GetMinSize(rt, axis));
    else if (mode == ContentSizeFitter::FitMode::PreferredSize)
        rt->SetSizeWithCurrentAnchors(axis, LayoutUtility::GetPreferredSize(rt, axis));
}

void ApplyAxis(RectTransform* rt, int axis) {
    GameObject* g = rt->gameObject();
    if (!g->activeInHierarchy()) return;
    // The fitter has to run before the group, since `SetLayout` reads this rect's size to share it
    // out.
    Fit(rt, axis);
    if (auto* group = EnabledOn<LayoutGroup>(g)) group->SetLayout(axis);
    // Children come last because the group above may just have resized them. A child without a
    // rect transform ends the descent, so rects below it are not visited.
    for (size_t i = 0; i < g->childCount(); ++i)
        if (auto* child = g->GetChild(i)->GetComponent<RectTransform>()) ApplyAxis(child, axis);
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    ApplyAxis(root, 0);
    ApplyAxis(root, 1);
}

namespace {

// What the digest reads of each kind of component that layout depends on.
using InputReader = void (*)(const Component*, Digest&);
template <class T>
bool Is(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
}
struct InputKind {
    bool (*is)(const Component*);
    InputReader read;
};
// `InputsOf` takes the first row that matches, and a row also matches derived classes, as
// horizontal and vertical groups do through their common base. A row for a derived class would
// have to stand before its base's.
constexpr InputKind kInputKinds[] = {
    {Is<RectTransform>,
     [](const Component* c, Digest& d) {
         const auto& r = static_cast<const RectTransform&>(*c);
         d.Add(r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta);
     }},
    {Is<LayoutElement>,
     [](const Component* c, Digest& d) {
         const auto& e = static_cast<const LayoutElement&>(*c);
         d.Add(e.ignoreLayout, e.minWidth, e.minHeight, e.preferredWidth, e.preferredHeight, e.flexibleWidth,
               e.flexibleHeight);
     }},
    {Is<HorizontalOrVerticalLayoutGroup>,
     [](const Component* c, Digest& d) {
         const auto& g = static_cast<const HorizontalOrVerticalLayoutGroup&>(*c);
         d.Add(g.padding, g.childAlignment, g.spacing, g.childControlWidth, g.childControlHeight,
               g.childForceExpandWidth, g.childForceExpandHeight, g.reverseArrangement);
     }},
    {Is<ContentSizeFitter>,
     [](const Component* c, Digest& d) {
         const auto& f = static_cast<const ContentSizeFitter&>(*c);
         d.Add(f.horizontalFit, f.verticalFit);
     }},
    {Is<Text>,
     [](const Component* c, Digest& d) {
         const auto& t = static_cast<const Text&>(*c);
         d.Add(t.text, t.font, t.fontSize, t.horizontalOverflow, t.verticalOverflow, t.lineSpacing);
     }},
    {Is<Image>,
     [](const Component* c, Digest& d) {
         const auto& i = static_cast<const Image&>(*c);
         d.Add(i.sprite, i.type, i.preserveAspect, i.pixelsPerUnitMultiplier);
     }},
};

// A null `read` marks a component with no row in the table: its identity, and its enabled flag if
// it is a `Behaviour`, still enter the digest.
struct TypeInputs {
    bool behaviour = false;
    InputReader read = nullptr;
};

// A component's kind depends on its type alone: each type's is found once (a dynamic_cast per
// kind) and kept in a short list compared by the type's address, which beats hashing its name.
TypeInputs InputsOf(const Component* c) {
    // One list per thread, so lookups need no lock. Should a type have two `type_info` addresses,
    // it would just get a second, equal entry.
    thread_local std::vector<std::pair<const std::type_info*, TypeInputs>> known;
    const std::type_info* type = &typeid(*c);
    for (const auto& [k, inputs] : known)
        if (k == type) return inputs;
    TypeInputs t;
    t.behaviour = Is<Behaviour>(c);
    for (const InputKind& kind : kInputKinds)
        if (kind.is(c)) {
            t.read = kind.read;
            break;
        }
    known.emplace_back(type, t);
    return t;
}

void AddInputs(const GameObject* g, Digest& d) {
    d.Add(g);
    d.Add(g->activeSelf());
    // Layout skips an inactive object with all below it, so its contents stay out. Switching it on
    // still changes the digest through the flag added above.
    if (!g->activeSelf()) return;
    for (const auto& owned : g->components()) {
        const Component* c = owned.get();
        d.Add(c);
        const TypeInputs inputs = InputsOf(c);
        if (inputs.behaviour) d.Add(static_cast<const Behaviour*>(c)->enabled());
        if (inputs.read) inputs.read(c, d);
    }
    d.Add(g->childCount());
    for (size_t i = 0; i < g->childCount(); ++i) AddInputs(g->GetChild(i), d);
}

}  // namespace

// A rebuild writes `sizeDelta` and `anchoredPosition`, which are read here, so a digest kept for
// later comparison belongs after the rebuild, not before. A null root gives the digest of no
// input.
uint64_t LayoutRebuilder::InputDigest(RectTransform* root) {
    Digest d;
    if (!root) return d.h;
    // The root's rect also depends on its parent: a stretched root changes size with the parent
    // while every field in the subtree stays the same.
    d.Add(root->rect());
    AddInputs(root->gameObject(), d);
    return d.h;
}

}  // namespace zuv
