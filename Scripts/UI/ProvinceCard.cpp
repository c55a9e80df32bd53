/*
 * Fills a card from its province and switches between the focused and unfocused look in one step,
 * without a tween.
 */
#include "Scripts/UI/ProvinceCard.h"

#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"

namespace zuv {

void ProvinceCard::Setup(const ProvinceData& data) {
    if (Image* image = displayImage.Get()) image->sprite = data.provinceImage;
    if (Text* label = nameText.Get()) label->text = data.provinceName;
}

void ProvinceCard::SetFocus(bool isFocused) {
    // ProvinceSelector::UpdateCarousel tweens cards to the same two scales, so change both places
    // together.
    const float scale = isFocused ? 1.2f : 0.8f;
    transform().localScale = Vec3{scale, scale, scale};
    if (CanvasGroup* group = canvasGroup.Get()) group->alpha = isFocused ? 1.0f : 0.5f;
    if (GameObject* cover = blurOverlay.Get()) cover->SetActive(!isFocused);
}

}  // namespace zuv
