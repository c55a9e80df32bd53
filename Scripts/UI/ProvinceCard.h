#pragma once
// One card of the province carousel: the province's picture and name, a transparency for
// the whole card and an optional cover laid over a card that is not focused.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Core/ProvinceData.h"

namespace zuv {

class CanvasGroup;
class Image;
class Text;

class ProvinceCard : public Behaviour {
public:
    Ref<Image> displayImage;
    Ref<Text> nameText;
    Ref<CanvasGroup> canvasGroup;
    Ref<GameObject> blurOverlay;

    /// Shows the province's picture and name.
    void Setup(const ProvinceData& data);
    /// Sets the focused or unfocused look at once (scale, transparency, cover).
    void SetFocus(bool isFocused);
};

}  // namespace zuv
