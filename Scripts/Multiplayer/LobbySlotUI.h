#pragma once
// One player slot of the friends' room: the player's picture, name and role button, tinted and
// labelled by how the viewer relates to that player; the host's role buttons pick the partner.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace zuv {

class Button;
class Image;
class LobbyPlayer;
class Text;

class LobbySlotUI : public Behaviour {
public:
    Ref<Image> avatarImage;
    Ref<Text> nameText;
    Ref<Button> statusButton;
    Ref<Image> statusImage;
    Ref<Text> statusText;
    Color colorOwner{1, 0.4f, 0.4f, 1};
    Color colorPartner{0.4f, 1, 0.4f, 1};
    Color colorOpponent{1, 0.6f, 0.6f, 1};
    Color colorGray{0.8f, 0.8f, 0.8f, 1};
    Ref<LobbyPlayer> _assignedPlayer;

    // The slot's two looks: a player with its role as `localPlayer` sees it, or the wait.
    void Setup(LobbyPlayer* slotPlayer, LobbyPlayer* localPlayer, bool teamsAreFormed);
    void SetWaiting();
    void SetButtonState(const std::string& localizationKey, Color color, bool interactable);

    /// The role button: makes the slot's player the host's partner.
    void OnStatusButtonClicked();
};

}  // namespace zuv
