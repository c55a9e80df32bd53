/*
 * Fills whichever of the three widgets are set; a null avatar still leaves its image object
 * active, while a null badge switches its object off until a later call brings one.
 */
#include "Scripts/UI/PlayerLobbySlot.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"

namespace zuv {

void PlayerLobbySlot::Setup(const Sprite* avatar, const std::string& name, const Sprite* badge) {
    if (Image* image = avatarImage.Get()) {
        image->sprite = avatar;
        image->gameObject()->SetActive(true);
    }
    if (Text* label = nameText.Get()) label->text = name;
    if (Image* image = provinceBadge.Get()) {
        image->sprite = badge;
        image->gameObject()->SetActive(badge != nullptr);
    }
}

}  // namespace zuv
