/*
 * Builds the online matchmaking screen and wires it to one manager component. The manager receives
 * its data and templates first, then the shared slot layout, then the buttons. Unlike the offline
 * search, the clicks are bound here, and the manager gets the buttons' objects instead of the
 * Button components.
 */
#include "Scenes/Prefabs/RandomMatchmaking.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LobbyPlayerTemplate.h"
#include "Scenes/Prefabs/LobbySlot.h"
#include "Scenes/Prefabs/ProvinceList.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Multiplayer/MatchmakingLobbyManager.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/PlayerLobbySlot.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

}  // namespace

MatchmakingLobbyManager* BuildRandomMatchmaking(GameObject* canvas) {
    GameObject* screen = FullBox("RandomMatchmaking", canvas);
    screen->AddComponent<Image>()->sprite = Art("boards/board_default");
    Dim(screen, 0.3f)->raycastTarget = false;

    auto* m = screen->AddComponent<MatchmakingLobbyManager>();
    m->gameSceneName = SceneNames::MULTIPLAYER_GAME_SCENE;
    m->provinceDB = ProvinceDB();
    m->avatarLibrary = AvatarLibrary();
    m->runnerTemplate = LobbyRunnerTemplate();
    // The call also registers the template on first use, so it is known before the player can
    // press Find Players.
    m->lobbyPlayerTemplate = LobbyPlayerTemplate();

    const MatchmakingSlots slots = BuildMatchmakingSlots(screen);
    m->localPlayerSlot = slots.local;
    // Keeps display order, with the Team A partner first.
    for (LobbySlot* slot : slots.opponents) m->remoteSlots.emplace_back(slot);

    // Both listeners copy this Ref and test it, so a click that arrives after the manager is gone
    // is ignored.
    Ref<MatchmakingLobbyManager> self(m);
    Button* find = TextButton("FindPlayersButton", screen, {kCentre, {0, -640}, {560, 150}}, "ui/button_primary", "mp_mmstart", 54);
    find->onClick.AddListener([self] {
        if (self) self->OnFindPlayersClicked();
    });
    m->findPlayersBtn = find->gameObject();
    Button* back = IconButton("BackButton", screen, {{0, 1}, {100, -100}, {120, 120}}, "ui/button_secondary", "icons/icon_back");
    back->onClick.AddListener([self] {
        if (self) self->OnBackClicked();
    });
    m->backBtn = back->gameObject();
    m->statusText = Label("Status", screen, {kCentre, {0, -790}, {960, 70}}, "", 40, kCream);
    return m;
}

}  // namespace zuv
