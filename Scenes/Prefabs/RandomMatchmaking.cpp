#include "Scenes/Prefabs/RandomMatchmaking.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/LobbyPlayerTemplate.h"
#include "Scenes/Prefabs/LobbySlot.h"
#include "Scenes/Prefabs/ProvinceList.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/Multiplayer/MatchmakingLobbyManager.h"
#include "Scripts/UI/LobbySlot.h"
#include "Scripts/UI/PlayerLobbySlot.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kSlotSize{440, 480};
constexpr int kAvatars = 8;

}  // namespace

MatchmakingLobbyManager* BuildRandomMatchmaking(GameObject* canvas) {
    GameObject* screen = FullBox("RandomMatchmaking", canvas);
    screen->AddComponent<Image>()->sprite = Art("boards/board_default");
    Dim(screen, 0.3f)->raycastTarget = false;

    auto* m = screen->AddComponent<MatchmakingLobbyManager>();
    m->gameSceneName = "MultiplayerGameScene";
    m->provinceDB = ProvinceDB();
    for (int i = 0; i < kAvatars; ++i) m->avatarLibrary.push_back(Art("avatars/avatar_" + std::to_string(i)));
    m->runnerTemplate = LobbyRunnerTemplate();
    m->lobbyPlayerTemplate = LobbyPlayerTemplate();

    KeyLabel("Title", screen, {{0.5f, 1}, {0, -100}, {700, 110}}, "mp_mmtitle", 72, kGold);
    KeyLabel("Info", screen, {{0.5f, 1}, {0, -215}, {960, 90}}, "mp_mminfo", 38, kCream);
    KeyLabel("TeamA", screen, {kCentre, {0, 600}, {600, 70}}, "mp_mmteamA", 48, kGold);
    m->localPlayerSlot = BuildPlayerLobbySlot(screen, "PlayerSlot", {kCentre, {-245, 325}, kSlotSize});
    LobbySlot* partner = BuildLobbySlot(screen, "Slot1", {kCentre, {245, 325}, kSlotSize});
    KeyLabel("TeamB", screen, {kCentre, {0, 20}, {600, 70}}, "mp_mmteamB", 48, kGold);
    LobbySlot* left = BuildLobbySlot(screen, "Slot2", {kCentre, {-245, -255}, kSlotSize});
    LobbySlot* right = BuildLobbySlot(screen, "Slot3", {kCentre, {245, -255}, kSlotSize});
    m->remoteSlots = {partner, left, right};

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
