/*
 * Draws one lobby slot from the viewer's side and turns a click on it into a partner choice. Setup
 * works out the label, colour and clickability from the two players' flags and passes them to
 * SetButtonState. It also stores the player, which the click handler later hands to the lobby
 * manager.
 */
#include "Scripts/Multiplayer/LobbySlotUI.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Multiplayer/FriendsLobbyManager.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Scripts/UI/LocalizationManager.h"

namespace zuv {

namespace {

// The master and the flagged partner form one team; the remaining players form the other.
bool OnHostSide(LobbyPlayer* p) { return p->IsMaster.Get() || p->IsPartner.Get(); }

}  // namespace

// Both players must be non-null and spawned, as UpdateLobbyUI ensures, because their networked
// values are read without a test.
void LobbySlotUI::Setup(LobbyPlayer* slotPlayer, LobbyPlayer* localPlayer, bool teamsAreFormed) {
    _assignedPlayer = slotPlayer;
    if (avatarImage) avatarImage->gameObject()->SetActive(true);
    if (nameText) nameText->text = slotPlayer->DisplayName();
    if (statusButton) statusButton->gameObject()->SetActive(true);

    if (slotPlayer == localPlayer) {
        SetButtonState("mp_you", colorGray, false);
    } else if (localPlayer->IsMaster.Get()) {
        // For the host each other slot stays clickable, so a partner can still be changed once
        // teams exist.
        if (slotPlayer->IsPartner.Get())
            SetButtonState("mp_partner", colorPartner, true);
        else if (teamsAreFormed)
            SetButtonState("mp_opponent", colorOpponent, true);
        else
            SetButtonState("mp_set_partner", colorGray, true);
    } else if (teamsAreFormed) {
        // Comparing sides works for both teams. With host A, partner B and others C and D, viewer
        // C sees D as partner, A as owner and B as opponent. Viewer B sees A as partner, because
        // the side test comes before the owner test.
        if (OnHostSide(slotPlayer) == OnHostSide(localPlayer))
            SetButtonState("mp_partner", colorPartner, false);
        else if (slotPlayer->IsMaster.Get())
            SetButtonState("mp_owner", colorOwner, false);
        else
            SetButtonState("mp_opponent", colorOpponent, false);
    } else if (slotPlayer->IsMaster.Get()) {
        SetButtonState("mp_owner", colorOwner, false);
    } else {
        SetButtonState("mp_opponent", colorOpponent, false);
    }
}

void LobbySlotUI::SetButtonState(const std::string& localizationKey, Color color, bool interactable) {
    if (statusText) {
        if (LocalizationManager* loc = LocalizationManager::Instance.Get()) {
            statusText->text = loc->GetText(localizationKey);
            statusText->font = loc->GetCurrentFont();
        } else {
            // Without a localization manager the raw key is shown.
            statusText->text = localizationKey;
        }
    }
    if (statusImage) statusImage->color = color;
    if (statusButton) statusButton->interactable = interactable;
}

void LobbySlotUI::SetWaiting() {
    // Clearing the player also makes OnStatusButtonClicked do nothing for an empty slot.
    _assignedPlayer = nullptr;
    if (nameText) nameText->text = "Waiting for player...";
    if (avatarImage) avatarImage->gameObject()->SetActive(false);
    if (statusButton) statusButton->gameObject()->SetActive(false);
}

void LobbySlotUI::OnStatusButtonClicked() {
    FriendsLobbyManager* manager = FriendsLobbyManager::Instance.Get();
    if (manager && _assignedPlayer) manager->SetPartner(_assignedPlayer.Get());
}

}  // namespace zuv
