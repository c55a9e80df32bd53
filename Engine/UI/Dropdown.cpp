/*
 * Builds the option list from fresh objects in Show and tears it down in Hide. A click on the
 * dropdown toggles between the two; a click on the blocker or on an item also ends in Hide, and
 * the item then hands its index to SetValue. Both setters share Assign, which clamps, updates the
 * caption and only then reports. An open list is a snapshot: later changes to the options reach
 * the caption on a refresh, but not the items already built.
 */
#include "Engine/UI/Dropdown.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

namespace zuv {
namespace {

// The opened list and its blocker draw above every ordinary canvas.
constexpr int kBlockerOrder = 29999;
// One above the blocker, so where the two overlap a press reaches the list first.
constexpr int kListOrder = 30000;

GameObject* MakeLayer(const std::string& name, GameObject* parent, int order) {
    GameObject* g = CreateUIObject(name, parent);
    auto* c = g->AddComponent<Canvas>();
    c->overrideSorting = true;
    c->sortingOrder = order;
    return g;
}

}  // namespace

void Dropdown::SetValue(int v) { Assign(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Assign(v, false); }

// With three options, 7 becomes 2 and -1 becomes 0; with no options the call does nothing. An
// unchanged value still refreshes the caption, since the option's text may have been edited, but
// reports nothing.
void Dropdown::Assign(int v, bool notify) {
    if (options.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == value_) {
        RefreshShownValue();
        return;
    }
    value_ = v;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptionData(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

// The value returns to 0 without a report to onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // `options` is public and may have shrunk below the stored value, or be empty; the caption is
    // then blanked instead of read out of range.
    const bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    if (captionText) captionText->text = has ? options[value_].text : std::string();
    if (captionImage) captionImage->sprite = has ? options[value_].image : nullptr;
}

void Dropdown::Show() {
    if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    Canvas* root = self->rootCanvas();
    if (!root) return;

    // The blocker hangs under the root canvas, not under the dropdown, so that stretching it
    // covers the whole canvas.
    GameObject* blocker = MakeLayer("Blocker", root->gameObject(), kBlockerOrder);
    RectTransform::Of(blocker)->Stretch();
    blocker->AddComponent<Image>()->color = Color::Clear();
    blocker->AddComponent<Button>()->onClick.AddListener([this] { Hide(); });
    blocker_ = blocker;

    // The list hangs below the dropdown, or stands above it when only that side has room for it;
    // where neither has, its items shrink to fill the side with more.
    const float count = static_cast<float>(std::max<size_t>(options.size(), 1));
    float h = itemHeight > 0 ? itemHeight : self->rect().height;
    const UIAffine toCanvas = self->localToCanvas();
    const UIRect mine = toCanvas.Apply(self->rect());
    // Room is measured in canvas units but item heights are in the dropdown's own units, so it is
    // divided by the scale: 200 canvas units at scale 2 hold 100 units of items.
    const float perUnit = toCanvas.scale.y > 0 ? toCanvas.scale.y : 1.0f;
    const float below = std::max(0.0f, mine.y) / perUnit;
    const float above = std::max(0.0f, root->size().y - mine.yMax()) / perUnit;
    // Five items of 30 need 150. With 100 below and 400 above, the list opens upwards at full
    // height; with 100 below and 60 above it stays below and each item shrinks to 100 / 5 = 20.
    const bool up = h * count > below && above > below;
    h = std::min(h, (up ? above : below) / count);
    GameObject* list = MakeLayer("Dropdown List", gameObject(), kListOrder);
    RectTransform* lrt = RectTransform::Of(list);
    lrt->anchorMin = {0, up ? 1.0f : 0.0f};
    lrt->anchorMax = {1, up ? 1.0f : 0.0f};
    lrt->pivot = {0.5f, up ? 0.0f : 1.0f};
    lrt->anchoredPosition = {0, 0};
    lrt->sizeDelta = {0, h * static_cast<float>(options.size())};
    list->AddComponent<Image>()->color = listColor;
    list_ = list;

    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = CreateUIObject("Item " + std::to_string(i) + ": " + options[i].text, list);
        RectTransform* irt = RectTransform::Of(item);
        irt->anchorMin = {0, 1};
        irt->anchorMax = {1, 1};
        irt->pivot = {0.5f, 1};
        irt->anchoredPosition = {0, -h * static_cast<float>(i)};
        irt->sizeDelta = {0, h};
        auto* bg = item->AddComponent<Image>();
        bg->color = static_cast<int>(i) == value_ ? Color{0.8f, 0.85f, 1, 1} : listColor;
        const int index = static_cast<int>(i);
        // Closing comes first, so listeners to the value change already find the dropdown
        // collapsed.
        item->AddComponent<Button>()->onClick.AddListener([this, index] {
            Hide();
            SetValue(index);
        });
        GameObject* labelObj = CreateUIObject("Item Label", item);
        RectTransform* lab = RectTransform::Of(labelObj);
        lab->Stretch();
        lab->sizeDelta = {-h * 0.4f, 0};
        auto* label = labelObj->AddComponent<Text>();
        label->text = options[i].text;
        label->alignment = TextAnchor::MiddleLeft;
        label->color = itemTextColor;
        label->raycastTarget = false;
        if (captionText) {
            label->font = captionText->font;
            label->fontSize = captionText->fontSize;
        }
        // Shrunken items need smaller text: a height of 20 caps the font at 16, and the size never
        // drops below 1.
        label->fontSize = std::min(label->fontSize, std::max(1, static_cast<int>(h * 0.8f)));
    }
}

void Dropdown::Hide() {
    for (Ref<GameObject>* r : {&list_, &blocker_}) {
        if (GameObject* g = r->Get()) {
            // Deactivating takes the object out of drawing and raycasts at once, without relying
            // on when Destroy takes effect. With nothing open both refs are empty and Hide does
            // nothing.
            g->SetActive(false);
            Destroy(g);
        }
        r->Reset();
    }
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

// The blocker is not a child of the dropdown, so it has to be removed explicitly.
void Dropdown::OnDestroy() { Hide(); }

}  // namespace zuv
