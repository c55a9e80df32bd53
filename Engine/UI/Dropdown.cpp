/*
 * Keeps a chosen index into a list of options and builds the pop-up list afresh on every opening.
 * A click leads to `Show` or `Hide`; `Show` adds two canvas layers, a blocker across the root
 * canvas and, just above it, a list with one button per option. Pressing a row closes both layers
 * and then sets the value, while pressing the blocker just closes them. Both setters share
 * `Assign`, which keeps the index in range and the caption up to date.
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
// Must stay above the blocker's order, or the blocker would cover the rows and take their presses.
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

void Dropdown::Assign(int v, bool notify) {
    // With no options the upper bound below would be -1, less than the lower one, which
    // `std::clamp` does not permit.
    if (options.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    // An unchanged value runs no listeners, even through `SetValue`, but the caption is refreshed
    // in case the option itself was edited. With 3 options and 2 chosen, asking for 5 clamps to 2
    // and ends here.
    if (v == value_) {
        RefreshShownValue();
        return;
    }
    value_ = v;
    // The value and caption are updated before the listeners run, so a listener that reads them
    // sees the new choice.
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

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    if (captionText) captionText->text = has ? options[value_].text : std::string();
    if (captionImage) captionImage->sprite = has ? options[value_].image : nullptr;
}

void Dropdown::Show() {
    if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    Canvas* root = self->rootCanvas();
    if (!root) return;

    GameObject* blocker = MakeLayer("Blocker", root->gameObject(), kBlockerOrder);
    RectTransform::Of(blocker)->Stretch();
    blocker->AddComponent<Image>()->color = Color::Clear();
    blocker->AddComponent<Button>()->onClick.AddListener([this] { Hide(); });
    blocker_ = blocker;

    // Rows without a height of their own are as tall as the dropdown.
    const float h = itemHeight > 0 ? itemHeight : self->rect().height;
    GameObject* list = MakeLayer("Dropdown List", gameObject(), kListOrder);
    RectTransform* lrt = RectTransform::Of(list);
    // Spans the dropdown's width and hangs from its bottom edge, since the pivot is the list's
    // top. Three options at h = 40 make it 120 units high.
    lrt->anchorMin = {0, 0};
    lrt->anchorMax = {1, 0};
    lrt->pivot = {0.5f, 1};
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
        // Measured down from the list's top: at h = 40 the third row, i = 2, sits at -80.
        irt->anchoredPosition = {0, -h * static_cast<float>(i)};
        irt->sizeDelta = {0, h};
        auto* bg = item->AddComponent<Image>();
        bg->color = static_cast<int>(i) == value_ ? Color{0.8f, 0.85f, 1, 1} : listColor;
        // Copied into the listener. If the options shrink while the list is open, `Assign` clamps
        // a stale index.
        const int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddListener([this, index] {
            // Closing first means that value listeners run with the list already gone.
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
        // Leaves presses on the text to the row's button.
        label->raycastTarget = false;
        if (captionText) {
            label->font = captionText->font;
            label->fontSize = captionText->fontSize;
        }
    }
}

void Dropdown::Hide() {
    for (Ref<GameObject>* r : {&list_, &blocker_}) {
        // Either layer may already be gone, so this can be called with nothing open, as
        // `OnDisable` and `OnDestroy` do.
        if (GameObject* g = r->Get()) {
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

// The blocker sits under the root canvas, not under this object, and its listener holds `this`, so
// it must not outlive the dropdown.
void Dropdown::OnDestroy() { Hide(); }

}  // namespace zuv
