#pragma once
// A choice among options: the caption shows the chosen one; a click opens a list over
// everything else, with a blocker behind it that closes it; choosing an option sets `value`
// and reports it. Setting the value in code reports it too unless told not to.
#include <string>
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace zuv {

class GameObject;
class Image;
class Sprite;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        const Sprite* image = nullptr;
    };

    Text* captionText = nullptr;
    Image* captionImage = nullptr;
    std::vector<OptionData> options;
    UIEvent<int> onValueChanged;

    /// Look of the opened list: the height of one item in canvas units and its colours.
    float itemHeight = 0;  // 0: the dropdown's own height
    Color listColor{0.95f, 0.95f, 0.95f, 1};
    Color itemTextColor = Color::Black();

    int value() const { return value_; }
    /// Sets the chosen option (clamped to the options); reports it when it changed.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptionData(const std::vector<OptionData>& more);
    void ClearOptions();
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    /// The opened list's object, while it is open.
    GameObject* list() const { return list_.Get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Assign(int v, bool notify);
    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace zuv
