#pragma once
// The local player's place on a matchmaking screen: an avatar, a name and a province badge.
#include <string>

#include "Engine/Core/Component.h"

namespace zuv {

class Image;
class Sprite;
class Text;

class PlayerLobbySlot : public Behaviour {
public:
    // Each optional.
    Ref<Image> avatarImage;
    Ref<Text> nameText;
    Ref<Image> provinceBadge;

    /// Shows the avatar and the name; the badge shows only when one is given.
    void Setup(const Sprite* avatar, const std::string& name, const Sprite* badge);
};

}  // namespace zuv
